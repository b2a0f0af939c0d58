/*
 * Places the active children of a rectangle in equal cells by writing their anchors, size and
 * position. Layout counts the cells, settles columns and rows, finds the size of the block really
 * filled, aligns that block within the padding, and then gives each child its slot in order.
 * Nothing is kept between runs, so repeating it with the same input gives the same result.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

VANTREL_ENUM_NAMES(vantrel::GridCorner, "UpperLeft", "UpperRight", "LowerLeft", "LowerRight");
VANTREL_ENUM_NAMES(vantrel::GridAxis, "Horizontal", "Vertical");
VANTREL_ENUM_NAMES(vantrel::GridConstraint, "Flexible", "FixedColumnCount", "FixedRowCount");

namespace vantrel {

VANTREL_COMPONENT(GridLayoutGroup);

namespace {
// How many cells of `step` fit in `space`, at least 1; content numbers may be anything, so no float reaches
// an int unchecked.
int FitCount(double space, double step, int most) {
    // A zero, negative or NaN step takes no room, so everything fits on one line.
    if (!(step > 0)) return most;
    // The small slack absorbs rounding: 299.9995 still holds three steps of 100.
    double n = std::floor((space + 0.001) / step);
    if (!(n >= 1)) return 1;
    return n >= most ? most : int(n);
}

// Inactive children and those without a RectTransform take up no slot. Counting and placing both
// use this test, so they agree on n.
RectTransform* Cell(const GameObject& child) {
    return child.activeSelf() ? child.GetComponent<RectTransform>() : nullptr;
}
}  // namespace

void RectOffset::Visit(Fields& f) {
    f("left", left);
    f("right", right);
    f("top", top);
    f("bottom", bottom);
}

void GridLayoutGroup::Visit(Fields& f) {
    f("padding", padding);
    f("cell_size", cell_size);
    f("spacing", spacing);
    f("start_corner", start_corner);
    f("start_axis", start_axis);
    f("child_alignment", child_alignment);
    f("constraint", constraint);
    f("constraint_count", constraint_count);
}

void GridLayoutGroup::Layout() {
    int n = 0;
    for (auto& child : gameObject().children())
        if (Cell(*child)) ++n;
    if (n == 0) return;

    auto* own = GetComponent<RectTransform>();
    glm::vec2 size = own ? own->LocalSize() : glm::vec2(0.0f);
    glm::vec2 step = cell_size + spacing;
    float pad_h = float(padding.left + padding.right), pad_v = float(padding.top + padding.bottom);
    // Counts beyond the number of children change nothing, so n bounds them.
    int count = std::max(1, constraint_count);
    int cx, cy;
    if (constraint == GridConstraint::FixedColumnCount) {
        cx = std::min(count, n);
        // Rounds up: 7 children in 3 columns give 6 / 3 + 1 = 3 rows.
        cy = (n - 1) / cx + 1;
    } else if (constraint == GridConstraint::FixedRowCount) {
        cy = std::min(count, n);
        cx = (n - 1) / cy + 1;
    } else {
        // One extra spacing is added because the last cell has no gap after it: 320 wide with
        // cells of 100 and spacing 10 gives 330 / 110 = 3.
        cx = FitCount(double(size.x) - pad_h + spacing.x, step.x, n);
        cy = FitCount(double(size.y) - pad_v + spacing.y, step.y, n);
    }

    int per_line = start_axis == GridAxis::Horizontal ? cx : cy;
    int lines = (n - 1) / per_line + 1;
    // Only filled lines count towards the block. Five children in a flexible 3 by 4 grid, rows
    // first, use 3 columns and 2 rows, so alignment ignores the two empty rows.
    int used_x = start_axis == GridAxis::Horizontal ? std::clamp(cx, 1, n) : std::clamp(cx, 1, lines);
    int used_y = start_axis == GridAxis::Horizontal ? std::clamp(cy, 1, lines) : std::clamp(cy, 1, n);
    glm::vec2 required{float(used_x) * cell_size.x + float(used_x - 1) * spacing.x,
                       float(used_y) * cell_size.y + float(used_y - 1) * spacing.y};
    // The value is read as a row-major 3 by 3 table: 5 gives column 2 and row 1, so all the spare
    // width and half the spare height go before the block.
    int align = int(child_alignment);
    glm::vec2 start{float(padding.left) + (size.x - required.x - pad_h) * float(align % 3) * 0.5f,
                    float(padding.top) + (size.y - required.y - pad_v) * float(align / 3) * 0.5f};
    bool from_right = start_corner == GridCorner::UpperRight || start_corner == GridCorner::LowerRight;
    bool from_bottom = start_corner == GridCorner::LowerLeft || start_corner == GridCorner::LowerRight;

    int i = 0;
    for (auto& child : gameObject().children()) {
        RectTransform* rt = Cell(*child);
        if (!rt) continue;
        int x = start_axis == GridAxis::Horizontal ? i % per_line : i / per_line;
        int y = start_axis == GridAxis::Horizontal ? i / per_line : i % per_line;
        ++i;
        // Mirrored within the filled block, so a short last line hugs the start corner's side.
        if (from_right) x = used_x - 1 - x;
        if (from_bottom) y = used_y - 1 - y;
        // Offsets run right and down from the top-left corner, so the cells are anchored there.
        float left = start.x + step.x * float(x), top = start.y + step.y * float(y);
        rt->anchor_min = rt->anchor_max = {0.0f, 1.0f};
        rt->size_delta = cell_size;
        // The position is that of the pivot, and y is negated because it runs up. A centred pivot
        // in a 100 unit cell at left 220, top 0 lands at (270, -50).
        rt->anchored_position = {left + cell_size.x * rt->pivot.x, -top - cell_size.y * (1.0f - rt->pivot.y)};
    }
}

void GridLayoutGroup::EngineEnable() {
    UiSystem::Get().grids.Add(this, live_slot_);
}
void GridLayoutGroup::EngineDisable() {
    live_slot_.Leave();
}

}  // namespace vantrel
