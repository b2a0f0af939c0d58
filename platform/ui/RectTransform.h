#pragma once
// The rectangle of a UI object, next to its Transform: anchors in the parent's rectangle, an offset and a
// size in canvas units, and a pivot. Screen space is in pixels with the origin at the bottom left, +Y up.
#include <optional>

#include <glm/vec2.hpp>

#include "platform/scene/Component.h"

namespace vantrel {

class GameObject;

struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    // Edges included, so neighbouring widgets share their border and a press on it reaches the later one.
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// Where a UI object sits: its rectangle in its own units around its pivot, and the map from those units to
// screen pixels (the canvas scale times every local scale on the way down).
struct UiFrame {
    glm::vec2 origin{0.0f};  // screen position of the pivot
    glm::vec2 scale{1.0f};   // screen pixels per local unit
    UiRect local;
    UiRect ScreenRect() const;
};

class RectTransform : public Component {
public:
    glm::vec2 anchor_min{0.5f};
    glm::vec2 anchor_max{0.5f};
    // The pivot's offset from the anchors' reference point (the anchors blended by the pivot).
    glm::vec2 anchored_position{0.0f};
    // Size added to the span of the anchors: the size itself when both anchors coincide.
    glm::vec2 size_delta{100.0f};
    glm::vec2 pivot{0.5f};

    void Visit(Fields& f) override;

    // This rectangle laid into its parent's frame (the Transform's local scale applies around the pivot).
    UiFrame Place(const UiFrame& parent) const;
    // Through the canvases above; empty when the object is under no canvas.
    std::optional<UiFrame> Frame() const;
    std::optional<UiRect> ScreenRect() const;
    // The rectangle's size in canvas units; the parent counts as size 0 when there is no canvas above.
    glm::vec2 LocalSize() const;
    // Keeps the anchors and pivot; changes size_delta so that LocalSize() becomes `size`.
    void SetSize(glm::vec2 size);
};

}  // namespace vantrel
