/*
 * Turns a canvas's scale settings into pixels per canvas unit and answers where an object's canvas
 * is. Enabling enters the canvas in the UiSystem's list and disabling leaves it through the same
 * slot.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiSystem.h"

VANTREL_ENUM_NAMES(vantrel::CanvasScaleMode, "ConstantPixelSize", "ScaleWithScreenSize");

namespace vantrel {

VANTREL_COMPONENT(Canvas);

void Canvas::Visit(Fields& f) {
    f("sorting_order", sorting_order);
    f("scale_mode", scale_mode);
    f("reference_resolution", reference_resolution);
    f("match_width_or_height", match_width_or_height);
    f("scale_factor", scale_factor);
}

float Canvas::ScaleFactor(glm::vec2 screen) const {
    if (scale_mode == CanvasScaleMode::ConstantPixelSize)
        return std::isfinite(scale_factor) && scale_factor > 0 ? scale_factor : 1.0f;
    glm::vec2 ref = reference_resolution;
    // Written as a negated test so that NaN sizes also end at 1, before any logarithm.
    if (!(ref.x > 0 && ref.y > 0 && screen.x > 0 && screen.y > 0)) return 1.0f;
    float match = std::isfinite(match_width_or_height) ? std::clamp(match_width_or_height, 0.0f, 1.0f) : 0.0f;
    float log_w = std::log2(screen.x / ref.x), log_h = std::log2(screen.y / ref.y);
    // With match 0.5, a 3840x1080 screen against 1920x1080 gives logs 1 and 0, so 2^0.5, about
    // 1.41.
    return std::exp2(log_w + (log_h - log_w) * match);
}

Canvas* Canvas::Of(const GameObject& object) {
    return object.GetComponentInParent<Canvas>();
}

bool Canvas::IsRoot() const {
    // The search starts at the parent because Of would find this canvas itself.
    GameObject* parent = gameObject().parent();
    return !parent || !Of(*parent);
}

void Canvas::EngineEnable() {
    UiSystem::Get().canvases.Add(this, live_slot_);
}
void Canvas::EngineDisable() {
    live_slot_.Leave();
}

}  // namespace vantrel
