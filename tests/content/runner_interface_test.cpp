// The runner's commands, options and dump keys are an interface outside checks rely on: a scripted run of the
// shipped game uses every command, and its dumps and usage text must hold everything the golden list names.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/Programs.h"

namespace {

namespace fs = std::filesystem;

// Runs the headless game once with a fixed script and once for its help text, then holds the
// results against a golden list of commands, options and dump keys. Paths flattens the dumps into
// a set of key paths, Slurp reads the text files back, and the script itself supplies the set of
// commands used. Each golden line is a kind and a name, looked up in the set or text for that
// kind.
void Paths(const nlohmann::json& value, const std::string& prefix, std::set<std::string>& out) {
    if (value.is_object()) {
        for (auto& [key, item] : value.items()) {
            std::string path = prefix.empty() ? key : prefix + "." + key;
            out.insert(path);
            Paths(item, path, out);
        }
    } else if (value.is_array()) {
        // Elements share one "[]" path whatever their index, so a log line's text becomes
        // "log[].text". An empty array adds nothing below its own key.
        for (auto& item : value) Paths(item, prefix + "[]", out);
    }
}

// A file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

TEST(RunnerInterface, EveryCommandOptionAndDumpKeyOfTheGoldenListIsThere) {
    // Other checkouts may run this test at the same time.
    fs::path dir = fs::temp_directory_path() / ("vantrel_runner_interface_" + std::to_string(::getpid()));
    // A failed ASSERT returns before the cleanup at the end, so an old folder may still be here.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "script.txt") << "wait 1\naxis Horizontal 1\naxis Vertical 0.5\npress Jump\ndown Attack\n"
                                         "up Attack\nslider HeightSlider 0.5\nwait 1\ndump\nkey back\nwait 0.5\n";
    std::string bin = vantrel::test::ProgramCommand(VANTREL_HEADLESS_BIN);
    std::string run = bin + " --content " VANTREL_SOURCE_DIR "/content --scene game --mission 0 --seed 3 --fps 60" +
                      " --prefs " + (dir / "prefs.sqlite").string() + " --script " + (dir / "script.txt").string() +
                      " --dump " + (dir / "dump.jsonl").string() + " 2>" + (dir / "err.txt").string();
    int status = std::system(run.c_str());
    ASSERT_EQ(WEXITSTATUS(status), 0) << Slurp(dir / "err.txt");
    std::set<std::string> keys;
    std::ifstream dump(dir / "dump.jsonl");
    int dumps = 0;
    // The keys of all dumps are merged, so a key passes if it turns up in at least one of them.
    for (std::string line; std::getline(dump, line); ++dumps) Paths(nlohmann::json::parse(line), "", keys);
    EXPECT_EQ(dumps, 2) << "the script's dump and the one at the end";
    int status_help = std::system((bin + " --help >" + (dir / "help.txt").string()).c_str());
    ASSERT_EQ(WEXITSTATUS(status_help), 0);
    std::string help = Slurp(dir / "help.txt");
    std::set<std::string> commands;
    std::istringstream script(Slurp(dir / "script.txt"));
    // Keeps the first word: "axis Horizontal 1" gives "axis", and "dump", having no space, is kept
    // whole.
    for (std::string line; std::getline(script, line);) commands.insert(line.substr(0, line.find(' ')));

    std::ifstream golden(VANTREL_SOURCE_DIR "/tests/content/fixtures/runner_interface.txt");
    ASSERT_TRUE(golden);
    const bool logged = keys.count("log[].text") > 0;
    int checked = 0;
    for (std::string line; std::getline(golden, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind, name;
        words >> kind >> name;
        ++checked;
        if (kind == "command")
            EXPECT_TRUE(commands.count(name)) << "the test script does not use " << name;
        else if (kind == "option")
            EXPECT_NE(help.find("  " + name + " "), std::string::npos) << name << " is missing from --help";
        else if (kind == "key" && name.starts_with("log[].") && !logged)
            continue;  // which lines a run logs depends on the content; their shape is checked when there are any
        else if (kind == "key")
            EXPECT_TRUE(keys.count(name)) << "no dump key " << name;
        else
            ADD_FAILURE() << "bad golden line: " << line;
    }
    // Without this, a golden file holding only blanks and # lines would pass.
    EXPECT_GT(checked, 0);
    fs::remove_all(dir);
}

}  // namespace
