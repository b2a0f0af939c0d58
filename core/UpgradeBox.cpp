/*
 * Sells need upgrades for gold and redraws the screen after each sale. Awake ties the four needs
 * to their rows, and Show walks that map. A press arrives as the message "IncreaseStat", changes
 * gold and level in StaticData, tells the scene's player, saves and calls Show again. The box
 * keeps no copy of gold or levels.
 */
#include "core/UpgradeBox.h"

#include <string>

#include "core/StaticData.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "player/PlayerController.h"

namespace vantrel {

VANTREL_COMPONENT(UpgradeBox);

void UpgradeBox::Visit(Fields& f) {
    f("health", health);
    f("energy", energy);
    f("hunger", hunger);
    f("water", water);
    f("gold", gold);
    f("goldGUIText", goldGUIText);
    f("crit", crit);
    f("crit_locked", crit_locked);
    f("crit_unlocked", crit_unlocked);
}

void UpgradeBox::Messages(MessageTable& m) {
    m("Show", &UpgradeBox::Show);
    m("IncreaseStat", &UpgradeBox::IncreaseStat);
}

void UpgradeBox::Awake() { Init(); }

void UpgradeBox::Init() {
    // The map copies the row references, so a row assigned later appears only after another Init.
    items = {{StatType::health, health}, {StatType::energy, energy}, {StatType::hunger, hunger},
             {StatType::water, water}};
    Show();
}

void UpgradeBox::Show() {
    gameObject().SetActive(true);
    std::string shown = std::to_string(StaticData::GoldCurrent);
    if (gold) gold->text = shown;
    if (goldGUIText) goldGUIText->text = shown;
    // Level 3 gives a bar of 0.3 and level 10 exactly 1.0, at which the row hides its button; the
    // divisor has to match StaticData::MaxStatLevel.
    for (auto& [need, row] : items)
        if (row) row->SetValue(float(StaticData::StatLevels[need]) / 10.0f, StaticData::GetUpgradePrice(need));
    if (crit) crit->sprite = StaticData::PlayerLevel > 20 ? crit_unlocked : crit_locked;
}

void UpgradeBox::IncreaseStat(int s_type) {
    // The number is cast to StatType below, so anything outside 0 to 3 has to stop here.
    if (s_type < 0 || s_type > 3) {
        Log::Warning(Str("UpgradeBox.IncreaseStat: no need numbered ", s_type, "; nothing bought"));
        return;
    }
    StatType need = StatType(s_type);
    // The buy button is hidden at the top level; a press that still arrives must not go past it.
    if (StaticData::StatLevels[need] >= StaticData::MaxStatLevel) return;
    int price = StaticData::GetUpgradePrice(need);
    // Gold equal to the price is enough and leaves 0.
    if (StaticData::GoldCurrent < price) return;
    StaticData::GoldCurrent -= price;
    StaticData::StatLevels[need] += 1;
    if (PlayerController* player = PlayerController::OfScene()) player->StatIncreased(need);
    StaticData::Save();
    Show();
}

}  // namespace vantrel
