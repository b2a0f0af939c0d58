/*
 * Draws one upgrade row from the level fraction and price its caller passes in, keeping no level
 * of its own.
 */
#include "core/UpgradeItem.h"

#include <string>

#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(UpgradeItem);

void UpgradeItem::Visit(Fields& f) {
    f("slider", slider);
    f("price_label", price_label);
    f("button", button);
}

void UpgradeItem::SetValue(float percentage, int price) {
    // The exact comparison holds because 10 / 10.0f is exactly 1, while level 9 gives 0.9 and
    // keeps the button.
    if (button) button->SetActive(percentage != 1.0f);
    if (slider) slider->SetValueWithoutNotify(percentage);
    if (price_label) price_label->text = std::to_string(price);
}

}  // namespace vantrel
