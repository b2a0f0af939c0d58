#pragma once
// One row of the upgrade screen: the need's level bar, the price of its next level and the buy button.
#include "platform/scene/Component.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace vantrel {

class UpgradeItem : public Component {
public:
    Ref<Slider> slider;
    Ref<Text> price_label;
    // Hidden once the need is fully upgraded.
    Ref<GameObject> button;

    void Visit(Fields& f) override;

    // percentage is level / 10: a full bar has nothing left to buy.
    void SetValue(float percentage, int price);
};

}  // namespace vantrel
