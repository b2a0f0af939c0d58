/*
 * Holds the player's progress, prices and sound clips as static state shared by the whole game.
 * Init resets the tables, loads the clips and then reads the saved progress, or writes a default
 * one when there is none. AddGold changes the gold and the player level and saves at once, while
 * Save writes everything in one go. Stat levels count from 1, and the price table is read at level
 * minus one.
 */
#include "core/StaticData.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/base/Log.h"
#include "platform/prefs/PlayerPrefs.h"

namespace vantrel {

namespace {

constexpr std::array<int, StaticData::MaxStatLevel> UpgradePrices{200, 300, 400, 500,  600,
                                                                  700, 800, 900, 1000, 1100};

struct StatKey {
    StatType type;
    const char* key;
};
constexpr std::array<StatKey, StatTypeCount> StatKeys{{{StatType::health, "HealthLevel"},
                                                       {StatType::energy, "EnergyLevel"},
                                                       {StatType::hunger, "HungerLevel"},
                                                       {StatType::water, "WaterLevel"}}};

// Sums in 64 bits and stops at the limits of int, so a very large amount of gold stays at INT_MAX
// instead of overflowing.
int SaturatingAdd(int a, int b) {
    long long sum = (long long)a + b;
    return int(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

// The saved game is outside input: a value that would index past a table is brought into range, with a line.
int Bounded(const char* key, int value, int low, int high) {
    int bounded = std::clamp(value, low, high);
    if (bounded != value) {
        // An upper bound of INT_MAX means there is no upper limit, so the message names only the
        // lower one.
        std::string range = high == INT_MAX ? Str("below ", low) : Str("outside ", low, "..", high);
        Log::Warning(Str("Saved progress: \"", key, "\" = ", value, " is ", range, "; using ", bounded));
    }
    return bounded;
}

}  // namespace

void StaticData::Init() {
    // A repeated call must not replace the progress in memory with the saved one.
    if (loaded) return;
    ally_info = AllyInfo();
    StatLevels.clear();
    for (StatType type : AllStatTypes) StatLevels[type] = 1;
    StatUpgradePrices.clear();
    for (StatType type : AllStatTypes) StatUpgradePrices[type] = UpgradePrices;
    InitAudio();
    Load();
    loaded = true;
}

void StaticData::InitAudio() { Audio = AudioClip::LoadAll("sound"); }

void StaticData::Load() {
    // Save always writes this key, so its absence is taken to mean that nothing was saved yet.
    if (!PlayerPrefs::HasKey("GoldCurrent")) {
        LoadDefault();
        return;
    }
    GoldCurrent = PlayerPrefs::GetInt("GoldCurrent");
    GoldTotal = PlayerPrefs::GetInt("GoldTotal");
    PlayerLevel = Bounded("PlayerLevel", PlayerPrefs::GetInt("PlayerLevel"), 1, INT_MAX);
    HigestLevel = Bounded("HigestLevel", PlayerPrefs::GetInt("HigestLevel"), 1, MissionCount);
    TutorialCompleted = PlayerPrefs::GetInt("TutorialCompleted") == 1;
    ally_info.Init(Bounded("AllyCount", PlayerPrefs::GetInt("AllyCount"), 0, INT_MAX),
                   Bounded("ChildCount", PlayerPrefs::GetInt("ChildCount"), 0, INT_MAX));
    for (const StatKey& s : StatKeys)
        StatLevels[s.type] = Bounded(s.key, PlayerPrefs::GetInt(s.key), 1, MaxStatLevel);
}

// Leaves ally_info as it is; on the way from Init it has just been made anew. Saving here creates
// the key that Load looks for next time.
void StaticData::LoadDefault() {
    GoldCurrent = 0;
    GoldTotal = 0;
    PlayerLevel = 1;
    HigestLevel = 1;
    TutorialCompleted = false;
    for (StatType type : AllStatTypes) StatLevels[type] = 1;
    Save();
}

bool StaticData::Save() {
    PlayerPrefs::SetInt("GoldCurrent", GoldCurrent);
    PlayerPrefs::SetInt("GoldTotal", GoldTotal);
    PlayerPrefs::SetInt("PlayerLevel", PlayerLevel);
    PlayerPrefs::SetInt("HigestLevel", HigestLevel);
    PlayerPrefs::SetInt("TutorialCompleted", TutorialCompleted ? 1 : 0);
    PlayerPrefs::SetInt("ChildCount", ally_info.ChildCount());
    PlayerPrefs::SetInt("AllyCount", ally_info.AllyCount());
    // Read through StatLevel, so a need missing from the map is saved as level 1.
    for (const StatKey& s : StatKeys) PlayerPrefs::SetInt(s.key, StatLevel(s.type));
    return PlayerPrefs::Save();
}

void StaticData::AddGold(int value) {
    GoldTotal = SaturatingAdd(GoldTotal, value);
    GoldCurrent = SaturatingAdd(GoldCurrent, value);
    // From level 30 on there is no threshold: the gold still counts, the level stays.
    if (PlayerLevel >= 1 && size_t(PlayerLevel) <= GoldToLevel.size()) {
        // GoldTotal counts towards the next level only, while GoldCurrent keeps the full sum. The
        // total must exceed the threshold: if that were 100, a total of 100 would change nothing,
        // and 130 would raise the level and leave 30. One call raises the level by at most one.
        int threshold = GoldToLevel[size_t(PlayerLevel - 1)];
        if (GoldTotal > threshold) {
            GoldTotal -= threshold;
            PlayerLevel += 1;
        }
    }
    Save();
}

int StaticData::StatLevel(StatType type) {
    // Uses find because indexing the map would insert a level of 0 for a missing need.
    auto it = StatLevels.find(type);
    return it != StatLevels.end() ? it->second : 1;
}

int StaticData::GetStatValue(StatType type) {
    // Level 1 gives 100, level 2 gives 120 and level 5 gives 180.
    return StatLevel(type) * 20 + 80;
}

int StaticData::GetUpgradePrice(StatType type) {
    auto it = StatUpgradePrices.find(type);
    // A need without its own prices, as after ResetForTests, uses the shared table, where level 1
    // costs 200 and level 3 costs 400.
    const std::array<int, MaxStatLevel>& prices = it != StatUpgradePrices.end() ? it->second : UpgradePrices;
    int level = StatLevel(type);
    if (level < 1 || level > MaxStatLevel) {
        Log::Error(Str("StaticData.GetUpgradePrice: need ", StatTypeName(type), " is at level ", level,
                       ", outside 1..", MaxStatLevel));
        // Keeps the index inside the table after the error is logged: level 0 gets the price of
        // level 1.
        level = std::clamp(level, 1, MaxStatLevel);
    }
    return prices[size_t(level - 1)];
}

// Changes memory only and leaves the saved progress alone. Clearing `loaded` lets the next Init
// run in full, which replaces the 1000 gold given here with the saved or default amount.
void StaticData::ResetForTests() {
    StatLevels = {{StatType::health, 1}, {StatType::energy, 1}, {StatType::hunger, 1}, {StatType::water, 1}};
    StatUpgradePrices.clear();
    GoldTotal = 0;
    GoldCurrent = 1000;
    PlayerLevel = 1;
    MissionLevel = 1;
    HigestLevel = 1;
    TutorialCompleted = false;
    UnsavedNoticeShown = false;
    ally_info = AllyInfo();
    Audio.clear();
    loaded = false;
}

}  // namespace vantrel
