/*
 * Turns one finger's position into two input axes and a knob position. Pressing claims the stick,
 * dragging goes through Follow, and lifting or disabling goes through Release, which frees it for
 * another finger.
 */
#include "platform/input/Joystick.h"

#include <algorithm>
#include <cmath>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiLayout.h"

namespace vantrel {

VANTREL_COMPONENT(Joystick);

void Joystick::Visit(Fields& f) {
    f("range", range);
    f("dead_zone", dead_zone);
    f("horizontal_axis", horizontal_axis);
    f("vertical_axis", vertical_axis);
    f("handle", handle);
}

void Joystick::Follow(glm::vec2 p) {
    auto frame = UiLayout::FrameOf(gameObject());
    if (!frame || !std::isfinite(p.x) || !std::isfinite(p.y)) return;
    UiRect rect = frame->ScreenRect();
    float units = range > 0 ? range : std::min(frame->local.size().x, frame->local.size().y) * 0.5f;
    // A more sensitive stick reaches full deflection with a shorter drag.
    float gain = std::isfinite(sensitivity) ? std::clamp(sensitivity, MinSensitivity, MaxSensitivity) : 1.0f;
    // Full deflection in screen pixels: 100 units at scale 1.5 and gain 2 give 75.
    glm::vec2 reach = glm::abs(frame->scale) * (units / gain);
    if (!(reach.x > 0 && reach.y > 0)) return;
    glm::vec2 v = (p - rect.center()) / reach;
    float length = std::hypot(v.x, v.y);
    if (length > 1) {
        v /= length;
        length = 1;
    }
    // The knob uses the offset before the dead zone, so it moves even while the axes read 0.
    if (RectTransform* knob = handle.get()) knob->anchored_position = v * (units / gain);
    float dz = std::isfinite(dead_zone) ? std::clamp(dead_zone, 0.0f, 1.0f) : 0.0f;
    // With a dead zone of 0.1, a length of 0.55 reads as 0.5. The tests come first to avoid
    // dividing by zero at the centre or at a dead zone of 1.
    value_ = length <= dz || dz >= 1 ? glm::vec2(0.0f) : v / length * ((length - dz) / (1 - dz));
    Input::SetAxis(horizontal_axis, value_.x);
    Input::SetAxis(vertical_axis, value_.y);
}

void Joystick::Release() {
    // An untouched stick must not zero axes that a keyboard or script may be writing.
    if (!finger_) return;
    finger_.reset();
    value_ = glm::vec2(0.0f);
    if (RectTransform* knob = handle.get()) knob->anchored_position = glm::vec2(0.0f);
    Input::SetAxis(horizontal_axis, 0);
    Input::SetAxis(vertical_axis, 0);
}

bool Joystick::OnPointerDown(const PointerEvent& e) {
    // One finger steers; a second one on the stick changes nothing.
    if (finger_) return false;
    finger_ = e.finger;
    Follow(e.position);
    return true;
}

bool Joystick::OnDrag(const PointerEvent& e) {
    if (finger_ != e.finger) return false;
    Follow(e.position);
    return true;
}

bool Joystick::OnPointerUp(const PointerEvent& e) {
    if (finger_ != e.finger) return false;
    Release();
    return true;
}

void Joystick::EngineDisable() {
    // Axes hold their last value, so a stick disabled under a finger would keep steering.
    Release();
}

}  // namespace vantrel
