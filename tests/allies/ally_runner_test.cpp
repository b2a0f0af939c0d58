// The herd through the real headless runner: a saved herd restored in survival and in a mission, and the
// "allies" dump section that outside checks read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/prefs/PlayerPrefs.h"
#include "tests/allies/AlliesFixture.h"
#include "tests/platform/Programs.h"

namespace vantrel {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Saves a herd through PlayerPrefs, starts the headless runner as a separate process on that save,
// and checks the JSON it dumps. The fixture gives each test process its own scratch folder, where
// the save, the script, the dumps and the error output all meet. Run turns a mission number and a
// script into parsed dumps, one per line of the dump file. The save has to be written and closed
// before the first Run, since the file is all that the two processes share.
class AllyRunner : public AlliesFixture {
protected:
    void SetUp() override {
        AlliesFixture::SetUp();
        dir = fs::temp_directory_path() / ("vantrel_ally_runner_" + std::to_string(getpid()));
        // Process ids get reused, so a folder of the same name may remain from a run that ended
        // before TearDown.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        AlliesFixture::TearDown();
    }

    // The dumps of one run of the runner on the saved game in `dir`.
    std::vector<json> Run(int mission, const std::string& script) {
        // The game scene, past the tutorial a player would skip.
        std::ofstream(dir / "script.txt") << "press TutorialSkip\n" << script;
        // The script is already on disk here: the temporary stream that wrote it closed at the end
        // of its statement.
        const std::string cmd = vantrel::test::ProgramCommand(VANTREL_HEADLESS_BIN) +
                                " --content " VANTREL_SOURCE_DIR "/content --scene game --mission " + std::to_string(mission) + " --prefs " +
                                (dir / "save.sqlite").string() + " --script " + (dir / "script.txt").string() +
                                " --seconds 0 --dump " + (dir / "dump.jsonl").string() + " 2>" +
                                (dir / "err.txt").string();
        const int status = std::system(cmd.c_str());
        std::stringstream err;
        err << std::ifstream(dir / "err.txt").rdbuf();
        // An EXPECT, because ASSERT cannot return from a function that yields a value; a failed
        // run still goes on to parse whatever was dumped, so callers must check the count.
        EXPECT_EQ(WEXITSTATUS(status), 0) << err.str();
        std::vector<json> dumps;
        std::ifstream in(dir / "dump.jsonl");
        for (std::string line; std::getline(in, line);) dumps.push_back(json::parse(line));
        return dumps;
    }

    fs::path dir;
};

TEST_F(AllyRunner, ASavedHerdComesBackInSurvivalAndInAMissionAndTheDumpShowsIt) {
    ASSERT_TRUE(PlayerPrefs::Open((dir / "save.sqlite").string()));
    Save({20, "0,3", 2, 1});
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();

    for (int mission : {0, 3}) {
        SCOPED_TRACE(mission);
        const std::vector<json> dumps = Run(mission, "wait 0.5\ndump\nwait 6\ndump\n");
        // At least two, not exactly: the runner may add a dump of its own at the end.
        ASSERT_GE(dumps.size(), 2u);
        const json& start = dumps[0]["allies"];
        ASSERT_TRUE(start.is_object());
        EXPECT_EQ(start["AllyCount"], 2);
        EXPECT_EQ(start["ChildCount"], 1);
        EXPECT_EQ(start["AllyCapacity"], 2);
        EXPECT_EQ(start["ChildCapacity"], 2);
        // Two allies of two leave no room, while one child of two does.
        EXPECT_EQ(start["AllyAllowed"], false);
        EXPECT_EQ(start["ChildAllowed"], true);
        EXPECT_EQ(start["NextAllyLevel"], 25);
        EXPECT_EQ(start["NextChildLevel"], 30);
        EXPECT_EQ(start["TamedAllies"], "0,3");
        const json& roster = start["roster"];
        ASSERT_GE(roster.size(), 6u);
        for (size_t i = 0; i < roster.size(); ++i) {
            const json& a = roster[i];
            EXPECT_EQ(a["index"], i);
            EXPECT_TRUE(a["name"].is_string());
            EXPECT_EQ(a["position"].size(), 3u);
            // The saved "0,3" holds roster indexes, so entries 0 and 3 are tamed and the others
            // stay wild.
            const bool tamed = i == 0 || i == 3;
            EXPECT_EQ(a["tamed"], tamed) << i;
            EXPECT_EQ(a["state"], tamed ? "following" : "wild") << i;
            EXPECT_EQ(a["child_flag"], i == 0) << "the saved baby came from the first entry";
            EXPECT_FALSE(a.contains("enemy"));
        }
        ASSERT_EQ(start["babies"].size(), 1u);
        EXPECT_EQ(start["babies"][0]["name"], "Child");
        EXPECT_EQ(start["babies"][0]["state"], "following");

        // After a few seconds the companions are with the player.
        const json& later = dumps[1];
        const json& p = later["player"]["position"];
        for (size_t i : {size_t(0), size_t(3)}) {
            const json& a = later["allies"]["roster"][i]["position"];
            const double dx = a[0].get<double>() - p[0].get<double>();
            const double dz = a[2].get<double>() - p[2].get<double>();
            // Compares squares and leaves out height: 9 across and 12 along gives 81 + 144 = 225,
            // which already fails.
            EXPECT_LT(dx * dx + dz * dz, 15.0 * 15.0) << later["allies"]["roster"][i]["name"];
        }
        for (const json& d : dumps)
            for (const json& line : d["log"]) EXPECT_EQ(line["level"], "info") << line["text"];
    }
}

}  // namespace
}  // namespace vantrel
