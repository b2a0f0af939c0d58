// The runner's dump sections of the game shell: the progress store, and what the HUD shows.
#include "core/GameDump.h"

#include "core/MainConroller.h"
#include "core/StaticData.h"
#include "platform/automation/DumpSections.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

// Copies the progress values out of StaticData into one object, reading the store without changing
// it.
static void WriteProgress(Json& section) {
    Json stat_levels = Json::object();
    // Walks AllStatTypes rather than the map, so a stat with no entry is still listed, as 0. The
    // lookup uses find because operator[] would insert the missing stat into the store being
    // dumped.
    for (StatType type : AllStatTypes) {
        auto it = StaticData::StatLevels.find(type);
        stat_levels[StatTypeName(type)] = it != StaticData::StatLevels.end() ? it->second : 0;
    }
    section = Json{{"GoldCurrent", StaticData::GoldCurrent},
                   {"GoldTotal", StaticData::GoldTotal},
                   {"PlayerLevel", StaticData::PlayerLevel},
                   {"HigestLevel", StaticData::HigestLevel},
                   {"MissionLevel", StaticData::MissionLevel},
                   {"TutorialCompleted", StaticData::TutorialCompleted},
                   {"StatLevels", stat_levels},
                   {"AllyCount", StaticData::ally_info.AllyCount()},
                   {"ChildCount", StaticData::ally_info.ChildCount()}};
}

// Null outside the game scene.
static void WriteHud(Json& section) {
    MainConroller* controller = MainConroller::Instance.get();
    if (!controller) return;
    // These values stand when the controller has no popup line, so both keys are present either
    // way.
    Json popup = {{"active", false}, {"text", ""}};
    if (PopupInfo* line = controller->popup.get()) {
        popup["active"] = line->gameObject().activeInHierarchy();
        popup["text"] = line->label ? line->label->text : std::string();
    }
    // A missing gold label is written as null, which tells it apart from a label with empty text.
    section = Json{{"gold", controller->gold ? Json(controller->gold->text) : Json()}, {"popup", popup}};
}

// Hands over the writers as functions, so the values are read when a section is written, not here.
void AddGameDumpSections(DumpSections& dumps) {
    dumps.Add("progress", WriteProgress);
    dumps.Add("hud", WriteHud);
}

}  // namespace vantrel
