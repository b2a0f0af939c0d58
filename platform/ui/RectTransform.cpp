/*
 * Turns anchors, pivot and offsets into a placed rectangle. Frame() asks UiLayout, which climbs to
 * the root canvas and calls Place() on the way back down, so each result builds on the parent's
 * frame. Nothing is kept between calls, so a changed field shows at the next query.
 */
#include "platform/ui/RectTransform.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiLayout.h"

namespace vantrel {

VANTREL_COMPONENT(RectTransform);

UiRect UiFrame::ScreenRect() const {
    // A negative scale swaps the two corners, so they are sorted again: Contains() needs min below
    // max.
    glm::vec2 a = origin + scale * local.min, b = origin + scale * local.max;
    return {glm::min(a, b), glm::max(a, b)};
}

void RectTransform::Visit(Fields& f) {
    f("anchor_min", anchor_min);
    f("anchor_max", anchor_max);
    f("anchored_position", anchored_position);
    f("size_delta", size_delta);
    f("pivot", pivot);
}

UiFrame RectTransform::Place(const UiFrame& parent) const {
    glm::vec2 parent_size = parent.local.size();
    glm::vec2 a0 = parent.local.min + anchor_min * parent_size;
    glm::vec2 a1 = parent.local.min + anchor_max * parent_size;
    // In a parent 200 wide, anchors 0 and 1 with size_delta -20 give a width of 180; both anchors
    // at 0.5 with 100 give 100.
    glm::vec2 size = (a1 - a0) + size_delta;
    glm::vec2 at = a0 + (a1 - a0) * pivot + anchored_position;
    glm::vec3 s = transform().localScale();
    UiFrame out;
    out.origin = parent.origin + parent.scale * at;
    out.scale = parent.scale * glm::vec2(s.x, s.y);
    out.local.min = -pivot * size;
    out.local.max = out.local.min + size;
    return out;
}

std::optional<UiFrame> RectTransform::Frame() const {
    return UiLayout::FrameOf(gameObject());
}

std::optional<UiRect> RectTransform::ScreenRect() const {
    auto frame = Frame();
    if (!frame) return std::nullopt;
    return frame->ScreenRect();
}

glm::vec2 RectTransform::LocalSize() const {
    if (auto frame = Frame()) return frame->local.size();
    // With a parent of size 0 the anchors span nothing, which leaves size_delta alone.
    return size_delta;
}

void RectTransform::SetSize(glm::vec2 size) {
    // Stretched to 180 in a parent of 200, asking for 150 turns size_delta from -20 into -50.
    size_delta += size - LocalSize();
}

}  // namespace vantrel
