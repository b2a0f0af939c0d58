/*
 * Converts between the slider's 0 to 1 and the signed height input, and recentres it on release or
 * disable.
 */
#include "player/HeightSlider.h"

#include <algorithm>

#include "platform/content/ComponentRegistry.h"

namespace vantrel {

VANTREL_COMPONENT(HeightSlider);

void HeightSlider::Visit(Fields& f) {
    f("slider", slider);
}

// A slider at 0.75 reads as 0.5; with no slider the height input is neutral.
float HeightSlider::Value() const {
    return slider ? (slider->value() - 0.5f) * 2 : 0.0f;
}

void HeightSlider::SetValue(float v) {
    if (slider) slider->SetValue(std::clamp(v * 0.5f + 0.5f, 0.0f, 1.0f));
}

bool HeightSlider::OnPointerDown(const PointerEvent&) {
    interracting = true;
    return true;
}

bool HeightSlider::OnPointerUp(const PointerEvent&) {
    interracting = false;
    SetValue(0);
    return true;
}

void HeightSlider::EngineDisable() {
    interracting = false;
    SetValue(0);
}

}  // namespace vantrel
