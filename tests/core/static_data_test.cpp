/*
 * Checks how the player's progress is loaded, saved and brought into range, and the levels, prices
 * and places computed from it. A test calls Init to fill StaticData, changes fields or calls
 * setters, then looks at the result in memory, through PlayerPrefs, or in the store file through
 * OnDisk; Restart drops the memory state and loads again. StaticData and PlayerPrefs are
 * process-wide, so the fixture closes and resets both around a test. A store has to be opened
 * before Init, which reads values once per reset; tests that open none still see their values
 * through PlayerPrefs.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/StaticData.h"
#include "platform/base/Log.h"
#include "platform/content/Content.h"
#include "platform/prefs/PlayerPrefs.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// The keys saved together, spelled exactly as in the store. MissionLevel is absent because it is
// not kept. The fresh-store test derives the default from the "Level" suffix, so a new key with
// that ending is expected to start at 1.
const char* const SavedKeys[] = {"GoldCurrent",       "GoldTotal",   "PlayerLevel", "HigestLevel",
                                 "TutorialCompleted", "ChildCount",  "AllyCount",   "HealthLevel",
                                 "EnergyLevel",       "HungerLevel", "WaterLevel"};

// What is committed in the store file, read over a second connection.
int OnDisk(const std::string& path, const char* key) {
    sqlite3* db = nullptr;
    // Stays the result when the file, the table or the row is missing. No test expects this value,
    // so such a failure shows as a mismatch.
    int value = INT_MIN;
    // Read-only without the create flag, so a missing file is a failure and not a new empty
    // database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT int_value FROM prefs WHERE key = ?", -1, &stmt, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int(stmt, 0);
        }
        sqlite3_finalize(stmt);
    }
    // Outside the if because SQLite can hand back a handle even when opening fails; closing null
    // does nothing.
    sqlite3_close_v2(db);
    return value;
}

class StaticDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_root = Content::Root();
        Content::SetRoot(VANTREL_SOURCE_DIR "/tests/core/fixtures");
        PlayerPrefs::Close();
        StaticData::ResetForTests();
        // Process id and test name keep tests running in parallel out of each other's store. The
        // folder is only removed below, not created, so PlayerPrefs::Open has to make it.
        dir =
            fs::temp_directory_path() / Str("vantrel-static-data-", getpid(), "-",
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        path = (dir / "prefs.sqlite").string();
    }
    void TearDown() override {
        // Closed before the folder is deleted, so no open connection is left on a removed file.
        PlayerPrefs::Close();
        StaticData::ResetForTests();
        fs::remove_all(dir);
        Content::SetRoot(old_root);
    }
    // A restart of the game: the process-wide state is gone and the store file is read again.
    void Restart() {
        // The reset is what lets Init read again; without it the second Init would keep the values
        // in memory. A failed ASSERT leaves only this function, and the calling test goes on.
        PlayerPrefs::Close();
        StaticData::ResetForTests();
        ASSERT_TRUE(PlayerPrefs::Open(path));
        StaticData::Init();
    }

    std::string old_root;
    fs::path dir;
    std::string path;
};

TEST_F(StaticDataTest, FreshStoreGetsTheDefaultsWrittenAtOnce) {
    ASSERT_TRUE(PlayerPrefs::Open(path));
    StaticData::Init();
    EXPECT_EQ(StaticData::GoldCurrent, 0);
    EXPECT_EQ(StaticData::GoldTotal, 0);
    EXPECT_EQ(StaticData::PlayerLevel, 1);
    EXPECT_EQ(StaticData::HigestLevel, 1);
    EXPECT_EQ(StaticData::MissionLevel, 1);
    EXPECT_FALSE(StaticData::TutorialCompleted);
    EXPECT_EQ(StaticData::ally_info.AllyCount(), 0);
    EXPECT_EQ(StaticData::ally_info.ChildCount(), 0);
    for (StatType t : AllStatTypes) EXPECT_EQ(StaticData::StatLevels.at(t), 1);
    for (const char* key : SavedKeys) {
        SCOPED_TRACE(key);
        // HasKey sees the running process, OnDisk what is committed. The test never calls Save, so
        // Init must have done it.
        EXPECT_TRUE(PlayerPrefs::HasKey(key));
        // Every level starts at 1, every count at 0.
        EXPECT_EQ(OnDisk(path, key), std::string_view(key).ends_with("Level") ? 1 : 0);
    }
}

TEST_F(StaticDataTest, ProgressSurvivesARestartButTheMissionChoiceDoesNot) {
    ASSERT_TRUE(PlayerPrefs::Open(path));
    StaticData::Init();
    StaticData::AddGold(150);  // level 2, 50 toward level 3
    EXPECT_EQ(OnDisk(path, "GoldCurrent"), 150) << "AddGold saves at once";
    StaticData::HigestLevel = 7;
    StaticData::TutorialCompleted = true;
    // Plain field writes like this one save nothing themselves; they reach the file with the ally
    // count setter below.
    StaticData::StatLevels[StatType::hunger] = 4;
    StaticData::MissionLevel = 6;
    StaticData::ally_info.SetChildCount(1);
    // Player level 2 has no ally places yet, but the count is stored and loaded as given: capacity
    // does not limit it.
    StaticData::ally_info.SetAllyCount(2);
    EXPECT_EQ(OnDisk(path, "HigestLevel"), 7) << "the ally count setter writes every key";

    Restart();
    EXPECT_EQ(StaticData::GoldCurrent, 150);
    EXPECT_EQ(StaticData::GoldTotal, 50);
    EXPECT_EQ(StaticData::PlayerLevel, 2);
    EXPECT_EQ(StaticData::HigestLevel, 7);
    EXPECT_TRUE(StaticData::TutorialCompleted);
    EXPECT_EQ(StaticData::StatLevels.at(StatType::hunger), 4);
    EXPECT_EQ(StaticData::StatLevels.at(StatType::water), 1);
    EXPECT_EQ(StaticData::ally_info.AllyCount(), 2);
    EXPECT_EQ(StaticData::ally_info.ChildCount(), 1);
    EXPECT_EQ(StaticData::MissionLevel, 1);
}

TEST_F(StaticDataTest, InitLoadsEverySoundClipByName) {
    StaticData::Init();
    ASSERT_EQ(StaticData::Audio.size(), 2u);
    ASSERT_TRUE(StaticData::Audio.count("beep"));
    EXPECT_EQ(StaticData::Audio.at("beep")->name(), "beep");
    EXPECT_EQ(StaticData::Audio.at("thud")->frames(), 8u);
}

TEST_F(StaticDataTest, OnlyTheFirstInitReadsTheStore) {
    StaticData::Init();
    // 40 is below the 100 needed to leave level 1, so the level stays 1 and differs from the 12
    // stored next.
    StaticData::AddGold(40);
    PlayerPrefs::SetInt("GoldCurrent", 9999);
    PlayerPrefs::SetInt("PlayerLevel", 12);
    StaticData::Init();
    EXPECT_EQ(StaticData::GoldCurrent, 40);
    EXPECT_EQ(StaticData::PlayerLevel, 1);
}

TEST_F(StaticDataTest, StoredValuesAreTakenAsTheyAreOrBroughtIntoRange) {
    ASSERT_TRUE(PlayerPrefs::Open(path));
    PlayerPrefs::SetInt("GoldCurrent", 5);
    PlayerPrefs::SetInt("TutorialCompleted", 2);
    PlayerPrefs::SetInt("HigestLevel", 12);
    PlayerPrefs::SetInt("EnergyLevel", 10);
    // Damaged values: each would index past a table later.
    PlayerPrefs::SetInt("PlayerLevel", 0);
    PlayerPrefs::SetInt("HealthLevel", 0);
    PlayerPrefs::SetInt("WaterLevel", 15);
    PlayerPrefs::SetInt("AllyCount", -3);
    ASSERT_TRUE(PlayerPrefs::Save());
    // Started after the store is filled, so only the warnings of loading are counted.
    Log::Capture cap;
    Restart();
    EXPECT_EQ(StaticData::GoldCurrent, 5);
    EXPECT_FALSE(StaticData::TutorialCompleted) << "only 1 means completed";
    EXPECT_EQ(StaticData::HigestLevel, 12);
    EXPECT_EQ(StaticData::StatLevels.at(StatType::energy), 10);
    EXPECT_EQ(StaticData::PlayerLevel, 1);
    EXPECT_EQ(StaticData::StatLevels.at(StatType::health), 1);
    EXPECT_EQ(StaticData::StatLevels.at(StatType::hunger), 1) << "absent key";
    EXPECT_EQ(StaticData::StatLevels.at(StatType::water), 10);
    EXPECT_EQ(StaticData::ally_info.AllyCount(), 0);
    // Four values are out of range and HungerLevel is absent. GoldTotal and ChildCount are absent
    // too, without a warning.
    EXPECT_EQ(cap.Count(LogLevel::Warning),
              5);  // PlayerLevel, AllyCount, HealthLevel, HungerLevel, WaterLevel
    EXPECT_TRUE(cap.Contains("\"WaterLevel\" = 15"));
}

// total is the progress toward the next level and is reduced by a level-up; current is the gold in
// hand and is not.
struct GoldCase {
    const char* name;
    int level, total, current;
    std::vector<int> adds;
    int want_level, want_total, want_current;
};

TEST_F(StaticDataTest, AddGoldGainsAtMostOneLevelPerCall) {
    // A call adds to both sums, then compares total with the level's threshold: strictly greater
    // subtracts it and raises the level once. For {1000, 5} from level 1: 1000 > 100 gives level 2
    // with 900 left, then 905 exceeds 130 and gives level 3 with 775.
    const GoldCase cases[] = {
        {"reaching the threshold is not enough", 1, 0, 0, {100}, 1, 100, 100},
        {"exceeding it levels up", 1, 0, 0, {100, 1}, 2, 1, 101},
        {"a big sum gives one level", 1, 0, 0, {1000}, 2, 900, 1000},
        {"the surplus levels up at the next call", 1, 0, 0, {1000, 5}, 3, 775, 1005},
        {"spending does not slow levelling", 3, 150, 0, {7}, 4, 1, 7},
        {"last threshold", 29, 21430, 0, {1}, 30, 1, 1},
        {"level 30 has no threshold: gold counts, the level stays",
         30,
         500,
         20,
         {30000, 30000},
         30,
         60500,
         60020},
        {"beyond 30 (debug levels) likewise", 33, 0, 0, {50}, 33, 50, 50},
        {"a broken level gains nothing and does not crash", 0, 0, 0, {500}, 0, 500, 500},
        {"gold stops at the largest int", 30, INT_MAX - 5, INT_MAX - 1, {10}, 30, INT_MAX, INT_MAX},
    };
    for (const GoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        StaticData::ResetForTests();
        // Must come between the reset and Init, or Init would load what the previous case saved.
        PlayerPrefs::DeleteAll();
        StaticData::Init();
        // Set after Init because loading would turn a level 0 into 1, and the broken-level case
        // needs the 0.
        StaticData::PlayerLevel = c.level;
        StaticData::GoldTotal = c.total;
        StaticData::GoldCurrent = c.current;
        for (int add : c.adds) StaticData::AddGold(add);
        EXPECT_EQ(StaticData::PlayerLevel, c.want_level);
        EXPECT_EQ(StaticData::GoldTotal, c.want_total);
        EXPECT_EQ(StaticData::GoldCurrent, c.want_current);
        EXPECT_EQ(PlayerPrefs::GetInt("GoldCurrent"), c.want_current) << "saved";
        EXPECT_EQ(PlayerPrefs::GetInt("PlayerLevel"), c.want_level) << "saved";
    }
}

TEST_F(StaticDataTest, MaximaAndPricesFollowTheStatLevel) {
    StaticData::Init();
    struct Row {
        int level, max_value, price;
    };
    // Both grow evenly: the maximum is 100 + 20 * (level - 1) and the price 200 + 100 * (level -
    // 1), so level 5 gives 180 and 600.
    for (Row r : {Row{1, 100, 200}, Row{5, 180, 600}, Row{9, 260, 1000}, Row{10, 280, 1100}}) {
        SCOPED_TRACE(r.level);
        StaticData::StatLevels[StatType::energy] = r.level;
        EXPECT_EQ(StaticData::GetStatValue(StatType::energy), r.max_value);
        EXPECT_EQ(StaticData::GetUpgradePrice(StatType::energy), r.price);
    }
    // Each need has its own price list.
    StaticData::StatUpgradePrices[StatType::health][0] = 1;
    StaticData::StatLevels[StatType::health] = 1;
    StaticData::StatLevels[StatType::water] = 1;
    // Still the first price of water, although the first entry for health was just changed to 1.
    EXPECT_EQ(StaticData::GetUpgradePrice(StatType::water), 200);

    Log::Capture cap;
    // One past the last price: the answer stays at the level 10 price and an error is logged.
    StaticData::StatLevels[StatType::water] = 11;
    EXPECT_EQ(StaticData::GetUpgradePrice(StatType::water), 1100);
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
}

TEST_F(StaticDataTest, AllyPlacesOpenWithThePlayerLevel) {
    StaticData::Init();
    struct Row {
        int level, allies, children, next_ally, next_child;
    };
    // Ally places open at levels 5, 15, 25 and 35, child places at 10, 20 and 30. A next level of
    // 0 means no further place opens; level 60 shows that the capacities stop growing.
    const Row rows[] = {{1, 0, 0, 5, 10},   {4, 0, 0, 5, 10},   {5, 1, 0, 15, 10},  {10, 1, 1, 15, 20},
                        {15, 2, 1, 25, 20}, {24, 2, 2, 25, 30}, {29, 3, 2, 35, 30}, {30, 3, 3, 35, 0},
                        {35, 4, 3, 0, 0},   {60, 4, 3, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        StaticData::PlayerLevel = r.level;
        const AllyInfo& info = StaticData::ally_info;
        EXPECT_EQ(info.AllyCapacity(), r.allies);
        EXPECT_EQ(info.ChildCapacity(), r.children);
        EXPECT_EQ(info.NextAllyLevel(), r.next_ally);
        EXPECT_EQ(info.NextChildLevel(), r.next_child);
    }
    // Level 15 has two ally places and one child place. One ally leaves room, two do not, and the
    // child place is still empty.
    StaticData::PlayerLevel = 15;
    StaticData::ally_info.SetAllyCount(1);
    EXPECT_TRUE(StaticData::ally_info.AllyAllowed());
    StaticData::ally_info.SetAllyCount(2);
    EXPECT_FALSE(StaticData::ally_info.AllyAllowed());
    EXPECT_TRUE(StaticData::ally_info.ChildAllowed());
}

TEST_F(StaticDataTest, SettingACountWritesEveryKey) {
    StaticData::Init();
    StaticData::GoldCurrent = 321;
    // Removes what Init wrote, so any key found afterwards comes from the setter, including the
    // gold that was only assigned to its field.
    PlayerPrefs::DeleteAll();
    StaticData::ally_info.SetAllyCount(1);
    for (const char* key : SavedKeys) EXPECT_TRUE(PlayerPrefs::HasKey(key)) << key;
    EXPECT_EQ(PlayerPrefs::GetInt("AllyCount"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("GoldCurrent"), 321);
}

}  // namespace
}  // namespace vantrel
