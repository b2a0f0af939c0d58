#pragma once
// A value between a minimum and a maximum, set by code or by a finger pressing and dragging along it. It
// places its fill and handle rectangles (children) from the value, so the renderer only draws rectangles.
#include "platform/base/Event.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace vantrel {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public IDragHandler {
public:
    float min_value = 0.0f;
    float max_value = 1.0f;
    bool whole_numbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    // Stretched from the start to the value; a filled image there would rather use its fill amount.
    Ref<RectTransform> fill_rect;
    // Anchored at the value; the finger maps onto its parent's rectangle.
    Ref<RectTransform> handle_rect;
    // Raised with the new value whenever it changes.
    Event<float> onValueChanged;

    void Visit(Fields& f) override;
    void Awake() override;

    float value() const { return value_; }
    // Clamped to the range (and rounded with whole_numbers); listeners hear it only when it changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    bool OnPointerDown(const PointerEvent& e) override;
    bool OnDrag(const PointerEvent& e) override;

private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void SetFromPointer(glm::vec2 screen_point);
    void UpdateVisuals();
    float value_ = 0.0f;
};

}  // namespace vantrel
