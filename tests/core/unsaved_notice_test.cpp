// A saved game that cannot be kept is never a silent in-memory game: the run says why in an error line and the
// game scene tells the player, while a store that opens says nothing of the kind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/content/Json.h"
#include "tests/platform/Programs.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

struct RunResult {
    std::string err;
    Json dump;
};

RunResult RunWithPrefs(const fs::path& dir, const fs::path& prefs) {
    std::ofstream(dir / "script.txt") << "press TutorialSkip\nwait 0.2\ndump\n";
    const std::string cmd = vantrel::test::ProgramCommand(VANTREL_HEADLESS_BIN) +
                            " --content " VANTREL_SOURCE_DIR "/content --scene game --seconds 0 --prefs '" + prefs.string() + "' --script '" +
                            (dir / "script.txt").string() + "' --dump '" + (dir / "dump.jsonl").string() +
                            "' 2>'" + (dir / "err.txt").string() + "'";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    RunResult run;
    std::stringstream err;
    err << std::ifstream(dir / "err.txt").rdbuf();
    run.err = err.str();
    std::ifstream in(dir / "dump.jsonl");
    std::string line;
    if (std::getline(in, line)) run.dump = Json::parse(line, nullptr, false);
    return run;
}

TEST(UnsavedNotice, AStoreThatCannotOpenIsAnErrorLineAndANoticeOnScreen) {
    const fs::path dir = fs::temp_directory_path() / ("vantrel_unsaved_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A file where the save's folder should be: nothing can be created there.
    std::ofstream(dir / "blocked") << "not a folder";
    struct Case {
        fs::path prefs;
        bool saved;
    };
    for (const Case& c : {Case{dir / "blocked" / "prefs.sqlite", false}, Case{dir / "fine" / "prefs.sqlite", true}}) {
        SCOPED_TRACE(c.prefs.string());
        const RunResult run = RunWithPrefs(dir, c.prefs);
        ASSERT_TRUE(run.dump.is_object()) << run.err;
        const Json& popup = run.dump["hud"]["popup"];
        EXPECT_EQ(run.err.find("[error] PlayerPrefs: cannot") != std::string::npos, !c.saved) << run.err;
        EXPECT_EQ(popup.value("text", "") == std::string("Progress cannot be saved") && popup.value("active", false), !c.saved)
            << popup.dump();
        EXPECT_EQ(fs::exists(c.prefs), c.saved);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vantrel
