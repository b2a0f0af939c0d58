#pragma once
// The on-screen stick: a finger pressing and dragging on it writes the Horizontal and Vertical axes from its
// offset to the stick's centre, and lifting (or the stick being hidden) returns them to 0. The knob rectangle
// follows the finger for the renderer.
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "platform/base/Object.h"
#include "platform/scene/Component.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/RectTransform.h"

namespace vantrel {

class Joystick : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
public:
    // Canvas units from the centre to full deflection; 0 or less takes half the stick's smaller side.
    float range = 100.0f;
    // Fraction of the range that reads as 0; beyond it the value grows from 0, so it has no jump.
    float dead_zone = 0.1f;
    std::string horizontal_axis = "Horizontal";
    std::string vertical_axis = "Vertical";
    // The player's setting for every stick: the range is divided by it (kept within the bounds below).
    static inline float sensitivity = 1.0f;
    static constexpr float MinSensitivity = 0.5f, MaxSensitivity = 2.0f;
    // Moved within the range by the finger; back to the centre on release.
    Ref<RectTransform> handle;

    void Visit(Fields& f) override;

    glm::vec2 value() const { return value_; }
    bool held() const { return finger_.has_value(); }

    bool OnPointerDown(const PointerEvent& e) override;
    bool OnDrag(const PointerEvent& e) override;
    bool OnPointerUp(const PointerEvent& e) override;

protected:
    void EngineDisable() override;

private:
    void Follow(glm::vec2 screen_point);
    void Release();
    std::optional<int> finger_;
    glm::vec2 value_{0.0f};
};

}  // namespace vantrel
