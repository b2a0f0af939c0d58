// The runner's dump section of the vantrel: where it is, its needs, what is in reach and its HUD buttons.
// Null in a scene without the vantrel.
#include "player/PlayerDump.h"

#include "core/MainConroller.h"
#include "platform/automation/DumpSections.h"
#include "platform/scene/GameObject.h"
#include "player/PlayerController.h"

namespace vantrel {

namespace {

// Entries whose object is gone are left out, so the array can be shorter than the list. With
// nothing in reach it is an empty array, not null.
Json Names(const InterractableList& list) {
    Json names = Json::array();
    for (const InterractableRef& r : list)
        if (IInterractable* x = r.get()) names.push_back(InterractableName(*x));
    return names;
}

// A missing image gives the same two keys as a present one, so a reader need not test for them.
// Visibility is taken from the whole hierarchy: a button under a hidden parent counts as not
// visible.
Json ButtonState(const Ref<Image>& image) {
    if (!image) return Json{{"visible", false}, {"sprite", ""}};
    return Json{{"visible", image->gameObject().activeInHierarchy()},
                {"sprite", image->sprite ? image->sprite->AssetName() : std::string()}};
}

}  // namespace

static void WritePlayer(Json& section) {
    PlayerController* player = PlayerController::Instance.get();
    if (!player) return;
    const glm::vec3 p = player->position();
    Json stats = Json::object();
    // Each stat becomes a pair of current and maximum value, so 40 out of 100 is written as [40,
    // 100].
    for (StatType type : AllStatTypes)
        stats[StatTypeName(type)] =
            Json::array({player->Stats().GetCurrentValue(type), player->Stats().GetMaxValue(type)});
    // The controller may be absent while the vantrel exists; lose_screen is then written as false.
    MainConroller* controller = MainConroller::Instance.get();
    section =
        Json{{"position", Json::array({p.x, p.y, p.z})},
             {"heading", player->transform().eulerAngles().y},
             {"grounded", player->IsGrounded()},
             {"jumping", player->Jumping()},
             {"stats", stats},
             {"near", Names(player->NearObjects())},
             {"enemies", Names(player->Enemies())},
             {"eat_button", ButtonState(player->btn_eat_image)},
             {"ally_button", ButtonState(player->btn_ally_image)},
             {"lose_screen", controller && controller->lose_screen && controller->lose_screen->activeSelf()}};
}

void AddPlayerDumpSections(DumpSections& dumps) {
    dumps.Add("player", WritePlayer);
}

}  // namespace vantrel
