// The headless runner as a program: options, scripts, widget commands and the dump lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

struct RunResult {
    int exit_code;
    std::string err;
    std::vector<nlohmann::json> dumps;
};

class RunnerTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("vantrel_runner_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    RunResult Run(const std::string& script, const std::string& extra = "") {
        std::ofstream(dir / "script.txt") << script;
        std::string cmd = std::string(VANTREL_HEADLESS_BIN) + " --content " VANTREL_SOURCE_DIR
                          "/tests/platform/fixtures/runner --scene runner --prefs " + (dir / "prefs.sqlite").string() +
                          " --script " + (dir / "script.txt").string() + " --dump " + (dir / "dump.jsonl").string() +
                          " " + extra + " 2>" + (dir / "err.txt").string();
        int status = std::system(cmd.c_str());
        RunResult r{WEXITSTATUS(status), "", {}};
        std::stringstream err;
        err << std::ifstream(dir / "err.txt").rdbuf();
        r.err = err.str();
        std::ifstream dump(dir / "dump.jsonl");
        for (std::string line; std::getline(dump, line);) r.dumps.push_back(nlohmann::json::parse(line));
        return r;
    }
};

bool LogHas(const nlohmann::json& dump, const std::string& fragment) {
    for (auto& line : dump["log"])
        if (line["text"].get<std::string>().find(fragment) != std::string::npos) return true;
    return false;
}

TEST_F(RunnerTest, DumpsAtEachDumpCommandAndAtTheEnd) {
    RunResult r = Run("wait 0.5\ndump\nwait 1\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_NEAR(r.dumps[0]["t"].get<double>(), 0.5, 0.02);
    EXPECT_NEAR(r.dumps[1]["t"].get<double>(), 1.5, 0.02);
    EXPECT_EQ(r.dumps[0]["scene"], "runner");
    EXPECT_EQ(r.dumps[0]["time_scale"], 1.0);
    for (const char* key : {"log", "opened_urls", "ads", "sounds"}) EXPECT_TRUE(r.dumps[0].contains(key)) << key;
}

TEST_F(RunnerTest, PressingAHiddenWidgetDoesNothingAndSaysSo) {
    RunResult r = Run("press Go\npress Hidden\nslider Height 0.5\ndump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_FALSE(r.dumps.empty());
    EXPECT_FALSE(LogHas(r.dumps[0], "press Go"));
    EXPECT_TRUE(LogHas(r.dumps[0], "Hidden"));
}

TEST_F(RunnerTest, BadScriptsStopWithAClearMessage) {
    struct Case {
        const char* script;
        int exit_code;
        const char* message;
    } cases[] = {
        {"jump 3\n", 2, "unknown command 'jump'"},
        {"wait soon\n", 2, "usage: wait SECONDS"},
        {"press Nowhere\n", 3, "unknown widget 'Nowhere'"},
        {"slider Go 0.5\n", 3, "'Go' is not a slider"},
    };
    for (const Case& c : cases) {
        RunResult r = Run(c.script);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << " -> " << r.err;
    }
}

TEST_F(RunnerTest, BadOptionsAreRefused) {
    struct Case {
        const char* options;
        const char* message;
    } cases[] = {
        {"--flying-pigs", "unknown option --flying-pigs"},
        {"--mission 41", "expected a mission level from 0 to 40"},
        {"--fps zero", "--fps needs a number"},
    };
    for (const Case& c : cases) {
        RunResult r = Run("", c.options);
        EXPECT_EQ(r.exit_code, 2) << c.options;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.options << " -> " << r.err;
    }
}

}  // namespace
