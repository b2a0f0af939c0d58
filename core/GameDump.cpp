// The runner's dump sections of the game shell: the progress store, and what the HUD shows.
#include "core/GameDump.h"

#include <cmath>
#include <vector>

#include "core/MainConroller.h"
#include "core/StaticData.h"
#include "platform/automation/DumpSections.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/UiLayout.h"

namespace vantrel {

static void WriteProgress(Json& section) {
    Json stat_levels = Json::object();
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

namespace {
double Tenths(float v) {
    return std::round(double(v) * 10.0) / 10.0;
}

// Everything on screen a finger can press, front-most last, with its rectangle in pixels from the top-left
// corner, so a check can see that none overlap and all lie on the screen.
Json ShownControls() {
    std::vector<UiNode> nodes;
    UiLayout::Collect(nodes);
    const float height = EventSystem::ScreenSize().y;
    Json controls = Json::array();
    for (const UiNode& node : nodes) {
        if (!node.object->GetComponent<IPointerDownHandler>()) continue;
        const UiRect& r = node.rect;
        if (r.size().x <= 0 || r.size().y <= 0) continue;
        controls.push_back({{"name", node.object->name()},
                            {"rect", {Tenths(r.min.x), Tenths(height - r.max.y), Tenths(r.size().x),
                                      Tenths(r.size().y)}}});
    }
    return controls;
}
}  // namespace

// Null outside the game scene.
static void WriteHud(Json& section) {
    MainConroller* controller = MainConroller::Instance.get();
    if (!controller) return;
    Json popup = {{"active", false}, {"text", ""}};
    if (PopupInfo* line = controller->popup.get()) {
        popup["active"] = line->gameObject().activeInHierarchy();
        popup["text"] = line->label ? line->label->text : std::string();
    }
    section = Json{{"gold", controller->gold ? Json(controller->gold->text) : Json()},
                   {"popup", popup},
                   {"controls", ShownControls()}};
}

void AddGameDumpSections(DumpSections& dumps) {
    dumps.Add("progress", WriteProgress);
    dumps.Add("hud", WriteHud);
}

}  // namespace vantrel
