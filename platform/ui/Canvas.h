#pragma once
// The root of a screen-space UI tree: it covers the whole screen, scales its canvas units to pixels, and
// orders itself against other canvases. Disabling it hides its tree from drawing and from pointers. A canvas
// inside another one draws in its parent's order and hides its own subtree when disabled.
#include <glm/vec2.hpp>

#include "platform/base/TrackedList.h"
#include "platform/scene/Component.h"

namespace vantrel {

class GameObject;

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
public:
    // Higher draws later, on top, and gets the press first.
    int sorting_order = 0;
    CanvasScaleMode scale_mode = CanvasScaleMode::ScaleWithScreenSize;
    glm::vec2 reference_resolution{1920.0f, 1080.0f};
    // 0 follows the screen's width, 1 its height, between blends them (in log space, so doubling is
    // symmetric).
    float match_width_or_height = 0.0f;
    // Pixels per canvas unit with ConstantPixelSize.
    float scale_factor = 1.0f;

    void Visit(Fields& f) override;

    float ScaleFactor(glm::vec2 screen_size) const;
    // The nearest canvas on the object or its ancestors, enabled or not.
    static Canvas* Of(const GameObject& object);
    // Not inside another canvas.
    bool IsRoot() const;

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    TrackedSlot live_slot_;  // in the system's live list while live
};

}  // namespace vantrel
