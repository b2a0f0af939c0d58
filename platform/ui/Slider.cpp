/*
 * Keeps a value inside its range and places the fill and handle from it. Changes go through Set(),
 * which clamps, moves the rectangles and then may raise the event; a finger's position becomes a
 * fraction of the track and takes the same path. Writing min_value, max_value or direction
 * directly moves nothing until the next Set().
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiLayout.h"

VANTREL_ENUM_NAMES(vantrel::SliderDirection, "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom");

namespace vantrel {

VANTREL_COMPONENT(Slider);

namespace {
int Axis(SliderDirection d) {
    return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft ? 0 : 1;
}
bool Reversed(SliderDirection d) {
    return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}
}  // namespace

void Slider::Visit(Fields& f) {
    Selectable::Visit(f);
    f("min_value", min_value);
    f("max_value", max_value);
    f("whole_numbers", whole_numbers);
    f("direction", direction);
    f("fill_rect", fill_rect);
    f("handle_rect", handle_rect);
    f("value", value_);
}

void Slider::Awake() {
    // Content may hold a value outside the range; it is corrected and shown here without telling
    // listeners.
    Set(value_, false);
}

float Slider::Clamp(float v) const {
    // min_value may be the larger one, and std::clamp requires its limits in order.
    float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
    // std::clamp would let NaN through; infinities of either sign also end at the low limit.
    if (!std::isfinite(v)) v = lo;
    if (whole_numbers) v = std::round(v);
    return std::clamp(v, lo, hi);
}

void Slider::Set(float v, bool notify) {
    float before = value_;
    value_ = Clamp(v);
    UpdateVisuals();
    // Compared after clamping, so pushing a slider at 1 to 1.5 stays silent when 1 is the maximum.
    // Listeners run last and find the rectangles already placed.
    if (notify && value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

float Slider::normalizedValue() const {
    if (max_value == min_value) return 0.0f;
    // A backwards range works too: from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75.
    return std::clamp((value_ - min_value) / (max_value - min_value), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    if (!std::isfinite(t)) t = 0;
    SetValue(min_value + (max_value - min_value) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::UpdateVisuals() {
    int axis = Axis(direction);
    float t = normalizedValue();
    if (RectTransform* fill = fill_rect.get()) {
        fill->anchor_min = glm::vec2(0.0f);
        fill->anchor_max = glm::vec2(1.0f);
        // At t = 0.25 the fill's anchors span 0 to 0.25, or 0.75 to 1 when reversed; on the other
        // axis it stays stretched.
        if (Reversed(direction))
            fill->anchor_min[axis] = 1.0f - t;
        else
            fill->anchor_max[axis] = t;
    }
    if (RectTransform* handle = handle_rect.get()) {
        handle->anchor_min = glm::vec2(0.0f);
        handle->anchor_max = glm::vec2(1.0f);
        // The anchors meet on the slider's axis, so the handle's length there is its own
        // size_delta.
        handle->anchor_min[axis] = handle->anchor_max[axis] = Reversed(direction) ? 1.0f - t : t;
    }
}

void Slider::SetFromPointer(glm::vec2 p) {
    // The track is the parent of the handle, or else of the fill, because their anchors are
    // fractions of that rectangle. With neither, the slider's own rectangle serves.
    const GameObject* area = &gameObject();
    if (RectTransform* r = handle_rect ? handle_rect.get() : fill_rect.get())
        if (GameObject* parent = r->gameObject().parent()) area = parent;
    auto frame = UiLayout::FrameOf(*area);
    if (!frame) return;
    UiRect rect = frame->ScreenRect();
    int axis = Axis(direction);
    float length = rect.size()[axis];
    // Written as a negation so that a NaN length is turned away along with zero.
    if (!(length > 0) || !std::isfinite(p[axis])) return;
    // On a track from pixel 100 to 300, a finger at 150 gives 0.25, which becomes 0.75 when
    // reversed.
    float t = std::clamp((p[axis] - rect.min[axis]) / length, 0.0f, 1.0f);
    SetNormalizedValue(Reversed(direction) ? 1.0f - t : t);
}

bool Slider::OnPointerDown(const PointerEvent& e) {
    if (!Selectable::OnPointerDown(e)) return false;
    SetFromPointer(e.position);
    return true;
}

bool Slider::OnDrag(const PointerEvent& e) {
    // Asked on each move, so making the slider non-interactable during a drag stops the value
    // where it is.
    if (!IsInteractable()) return false;
    SetFromPointer(e.position);
    return true;
}

}  // namespace vantrel
