#pragma once
// The upgrade screen: sells one more level of a need for gold, up to level 10; each level raises the need's
// maximum by 20 and refills it.
#include <map>
#include <string_view>

#include "core/PlayerStats.h"
#include "core/UpgradeItem.h"
#include "platform/content/Fields.h"
#include "platform/scene/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace vantrel {

class UpgradeBox : public Component {
public:
    Ref<UpgradeItem> health;
    Ref<UpgradeItem> energy;
    Ref<UpgradeItem> hunger;
    Ref<UpgradeItem> water;
    Ref<Text> gold;
    Ref<Text> goldGUIText;
    // The critical tail attack's icon, unlocked above player level 20.
    Ref<Image> crit;
    Asset<Sprite> crit_locked;
    Asset<Sprite> crit_unlocked;

    void Visit(Fields& f) override;
    // "IncreaseStat" with the need's number comes from the rows' buy buttons; "Show" from content.
    void Messages(MessageTable& m) override;
    void Awake() override;

    void Init();
    void Show();
    // 0 health, 1 energy, 2 hunger, 3 water. Does nothing without the gold, at level 10, or for another number.
    void IncreaseStat(int s_type);

    const std::map<StatType, Ref<UpgradeItem>>& Items() const { return items; }

private:
    std::map<StatType, Ref<UpgradeItem>> items;
};

}  // namespace vantrel
