#pragma once
// Lays the active children of a UI rectangle out in a grid of equal cells: inside the padding, from a start
// corner, filling rows or columns first, the block of cells aligned in the rectangle. The UI lays every live
// grid out after the game's late update; Layout() does it at once.
#include "platform/base/TrackedList.h"
#include "platform/content/Fields.h"
#include "platform/scene/Component.h"
#include "platform/ui/TextAnchor.h"

namespace vantrel {

// Insets in canvas units.
struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    void Visit(Fields& f);
};

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis { Horizontal, Vertical };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

class GridLayoutGroup : public Component {
public:
    RectOffset padding;
    glm::vec2 cell_size{100.0f};
    glm::vec2 spacing{0.0f};
    GridCorner start_corner = GridCorner::UpperLeft;
    // Horizontal fills a row before starting the next.
    GridAxis start_axis = GridAxis::Horizontal;
    TextAnchor child_alignment = TextAnchor::UpperLeft;
    // Flexible fits as many cells as the rectangle's width (or height) holds.
    GridConstraint constraint = GridConstraint::Flexible;
    int constraint_count = 2;

    void Visit(Fields& f) override;

    void Layout();

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    TrackedSlot live_slot_;  // in the system's live list while live
};

}  // namespace vantrel
