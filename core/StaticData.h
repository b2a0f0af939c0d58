#pragma once
// The player's progress for the whole process: gold, levels, unlocked missions, need upgrades and ally
// counts, filled once from the preference store and written back at every change of progress.
#include <array>
#include <map>
#include <memory>
#include <string>

#include "core/AllyInfo.h"
#include "core/PlayerStats.h"
#include "platform/audio/AudioClip.h"

namespace vantrel {

class StaticData {
public:
    StaticData() = delete;

    static constexpr int MaxStatLevel = 10;
    static constexpr int MissionCount = 40;

    // Gold that GoldTotal must exceed at level L (entry L - 1) to reach level L + 1; level 30 has none.
    static constexpr std::array<int, 29> GoldToLevel{
        100,  130,  156,  187,  225,  270,  323,  388,  466,  559,   671,   805,   966,   1159, 1391,
        1669, 2003, 2403, 2884, 3461, 4153, 4984, 7177, 8612, 10335, 12402, 14882, 17858, 21430};

    static inline std::map<StatType, int> StatLevels = {
        {StatType::health, 1}, {StatType::energy, 1}, {StatType::hunger, 1}, {StatType::water, 1}};
    static inline std::map<StatType, std::array<int, MaxStatLevel>> StatUpgradePrices;
    // Gold earned since the last level-up; spending does not reduce it.
    static inline int GoldTotal = 0;
    // Spendable gold; Init always replaces this start value.
    static inline int GoldCurrent = 1000;
    static inline int PlayerLevel = 1;
    // 0 is survival, 1 to 40 a campaign mission; never saved.
    static inline int MissionLevel = 1;
    static inline int HigestLevel = 1;
    static inline bool TutorialCompleted = false;
    // Whether the player was told this session that progress cannot be saved (told once).
    static inline bool UnsavedNoticeShown = false;
    static inline AllyInfo ally_info;
    // Every clip of the content folder "sound", by clip name.
    static inline std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> Audio;

    // The first call in the process builds the tables and loads the saved progress; later calls do nothing.
    static void Init();
    // Reads the saved progress, or installs and saves the defaults when there is none.
    static void Load();
    static void LoadDefault();
    // Writes every saved key and flushes the store; false when nothing reached the disk (in-memory store or a
    // failed write, which the store logs and retries at the next save).
    static bool Save();
    // Fills Audio; Init calls it.
    static void InitAudio();
    // Credits earned gold, applies at most one level-up, then saves.
    static void AddGold(int value);

    // The maximum of a need at its upgrade level.
    static int GetStatValue(StatType type);
    // The price of the need's next upgrade.
    static int GetUpgradePrice(StatType type);

    // Tests only: puts every field back to its process-start value, so that the next Init loads again.
    static void ResetForTests();

private:
    static int StatLevel(StatType type);
    static inline bool loaded = false;
};

}  // namespace vantrel
