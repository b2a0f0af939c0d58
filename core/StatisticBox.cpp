/*
 * Fills the statistics screen from the saved progress in StaticData and, when the scene has a
 * player, from that player's live stats. Start fills it once and the message "Show" runs the same
 * fill again, so what it displays is as fresh as the last Show and does not follow changes in
 * between. References are tested before use, so content may leave widgets out.
 */
#include "core/StatisticBox.h"

#include <algorithm>
#include <string>

#include "core/StaticData.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "player/PlayerController.h"

namespace vantrel {

VANTREL_COMPONENT(StatisticBox);

void StatisticBox::Visit(Fields& f) {
    f("level", level);
    f("health", health);
    f("energy", energy);
    f("hunger", hunger);
    f("water", water);
    f("herd", herd);
    f("breed", breed);
    f("herd_parent", herd_parent);
    f("herd_width_base", herd_width_base);
    f("message_herd", message_herd);
    f("message_breed", message_breed);
}

void StatisticBox::Messages(MessageTable& m) {
    m("Show", &StatisticBox::Show);
}

void StatisticBox::Start() { Show(); }

void StatisticBox::Show() {
    gameObject().SetActive(true);
    if (level) level->text = Str("Level: ", StaticData::PlayerLevel);
    // In a scene without a player the four need texts keep whatever they showed before.
    if (PlayerController* player = PlayerController::OfScene()) {
        const PlayerStats& stats = player->Stats();
        if (health) health->text = Str("Health: ", stats.GetCurrentValue(StatType::health));
        if (energy) energy->text = Str("Energy: ", stats.GetCurrentValue(StatType::energy));
        if (hunger) hunger->text = Str("Hunger: ", stats.GetCurrentValue(StatType::hunger));
        if (water) water->text = Str("Water: ", stats.GetCurrentValue(StatType::water));
    }
    int allies = StaticData::ally_info.AllyCount();
    int babies = StaticData::ally_info.ChildCount();
    if (message_herd) message_herd->gameObject().SetActive(allies == 0);
    if (message_breed) message_breed->gameObject().SetActive(babies == 0);
    if (herd_parent) {
        glm::vec2 size = herd_parent->LocalSize();
        // With the default base of 100, three allies make the row 300 wide and no allies make it
        // 0; the height stays as it is.
        herd_parent->SetSize({herd_width_base * float(allies), size.y});
    }
    // A saved count larger than the icons the content has shows every icon there is.
    auto show = [](std::vector<Ref<GameObject>>& icons, int count, const char* what) {
        // With a count of 5 and 3 icons this warns at each Show, and the loop below stops after
        // the third icon.
        if (count > int(icons.size()))
            Log::Warning(Str("StatisticBox: ", count, " ", what, " but only ", icons.size(), " icons"));
        for (int i = 0; i < std::min(count, int(icons.size())); ++i)
            if (icons[size_t(i)]) icons[size_t(i)]->SetActive(true);
    };
    show(herd, allies, "allies");
    show(breed, babies, "babies");
}

}  // namespace vantrel
