// Ten minutes of free-roam survival in the shipped game, through the real headless runner.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tests/platform/Programs.h"

namespace {

using nlohmann::json;

// The vantrel heads for the rocks, then keeps going round: three legs on foot biting on the way, a spin on
// the spot biting and eating what it killed, a flight up with a fireball and a glide down, and the debug
// panel's refill. A dump every 10 s.
std::string SurvivalScript(double seconds) {
    std::ostringstream s;
    // A fresh save starts with the tutorial, which a player skips.
    s << "press TutorialSkip\n";
    s << "axis Horizontal 1\nwait 0.4\naxis Horizontal 0\naxis Vertical 1\nwait 6\n";
    for (double t = 6.4; t < seconds; t += 30) {
        for (int leg = 0; leg < 3; ++leg) {
            s << "axis Vertical 1\naxis Horizontal 0\n";
            for (int k = 0; k < 4; ++k) s << "press Attack\nwait 1\n";
            s << "axis Horizontal 1\npress Attack\nwait 1\n";
            if (leg == 1) s << "dump\n";
        }
        s << "axis Vertical 0\naxis Horizontal 0.7\n";
        for (int k = 0; k < 10; ++k) s << "press Attack\nwait 0.5\npress Fireball\npress Eat\nwait 0.5\n";
        s << "dump\n";
        s << "axis Vertical 1\naxis Horizontal 0\nslider HeightSlider 0.95\nwait 2\npress Fireball\n"
             "slider HeightSlider 0.5\nwait 3\npress RefreshPlayer\ndump\n";
    }
    return s.str();
}

int ShippedCap() {
    std::ifstream in(VANTREL_SOURCE_DIR "/content/scenes/game.json");
    json scene = json::parse(in);
    for (const json& o : scene["objects"])
        for (const json& c : o.value("components", json::array()))
            if (c.value("type", "") == "BotController") return c.value("max_objects", -1);
    return -1;
}

// Seeds: the runner's default, and 7, the run where thirst once took the health to 0 without ending the game.
class SurvivalRun : public testing::TestWithParam<int> {};

TEST_P(SurvivalRun, TenMinutesOfPlayEndCleanlyWithACappedPopulationAndPaidKills) {
    namespace fs = std::filesystem;
    const int seed = GetParam();
    // The process id keeps runs of other checkouts on the same machine out of this folder, which is removed.
    fs::path dir = fs::temp_directory_path() /
                   ("vantrel_survival_run_" + std::to_string(seed) + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "script.txt") << SurvivalScript(600);
    std::string cmd = vantrel::test::ProgramCommand(VANTREL_HEADLESS_BIN) +
                      " --content " VANTREL_SOURCE_DIR "/content --scene game --mission 0 --seed " +
                      std::to_string(seed) + " --prefs " + (dir / "fresh.sqlite").string() + " --script " +
                      (dir / "script.txt").string() + " --dump " + (dir / "dump.jsonl").string() + " 2>" +
                      (dir / "err.txt").string();
    int status = std::system(cmd.c_str());
    std::stringstream err;
    err << std::ifstream(dir / "err.txt").rdbuf();
    ASSERT_EQ(WEXITSTATUS(status), 0) << err.str();

    std::vector<json> dumps;
    std::ifstream in(dir / "dump.jsonl");
    for (std::string line; std::getline(in, line);) dumps.push_back(json::parse(line));
    fs::remove_all(dir);
    ASSERT_GT(dumps.size(), 50u);
    // The refill every 30 s keeps the vantrel alive, so game time (which the lose screen would stop) runs the
    // full ten minutes.
    const json& last = dumps.back();
    EXPECT_FALSE(last["player"]["lose_screen"].get<bool>()) << "died at t=" << last["t"];
    EXPECT_GE(last["t"].get<double>(), 600.0);
    EXPECT_EQ(last["progress"]["MissionLevel"], 0) << "free-roam survival";

    const int cap = ShippedCap();
    ASSERT_GE(cap, 0);
    int most = 0, corpses = 0;
    for (const json& d : dumps) {
        for (const json& line : d["log"])
            EXPECT_NE(line["level"], "error") << "t=" << d["t"] << ": " << line["text"];
        ASSERT_TRUE(d["population"].is_object());
        most = std::max(most, d["population"]["spawned"].get<int>());
        for (const json& npc : d["npcs"]) corpses += npc["dead"].get<bool>() ? 1 : 0;
        // The world's lowest ground (lake and river beds) lies a few metres below the start; a vantrel that
        // fell through the terrain would be far below that.
        EXPECT_GT(d["player"]["position"][1].get<float>(), -12.0f) << "t=" << d["t"];
        if (d["player"]["stats"]["health"][0].get<int>() == 0) {
            EXPECT_TRUE(d["player"]["lose_screen"].get<bool>()) << "t=" << d["t"] << ": 0 health in play";
        }
    }
    EXPECT_LE(most, cap + 1);
    EXPECT_GT(most, 0);
    EXPECT_GT(corpses, 0) << "something was killed";
    EXPECT_GT(last["progress"]["GoldCurrent"].get<int>(), 0) << "kills are paid";
}

INSTANTIATE_TEST_SUITE_P(Seeds, SurvivalRun, testing::Values(12345, 7));

}  // namespace
