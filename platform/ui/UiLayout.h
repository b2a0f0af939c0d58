#pragma once
// Where every shown UI object is on screen, in the order the renderer draws them and the reverse order in
// which pointers find them, so what is drawn on top is what gets the press.
#include <optional>
#include <vector>

#include "platform/ui/RectTransform.h"

namespace vantrel {

class Canvas;
class GameObject;

struct UiNode {
    GameObject* object = nullptr;
    // The root canvas the object draws in.
    Canvas* canvas = nullptr;
    UiRect rect;
    UiFrame frame;
};

class UiLayout {
public:
    // Back to front: root canvases by sorting order (ties in hierarchy order), each tree depth first, parents
    // before children, later siblings on top. Objects without a RectTransform take their parent's rectangle.
    // Reuses `out`; the pointers are good until the game next runs.
    static void Collect(std::vector<UiNode>& out);
    // Through the canvases above; empty when there is none.
    static std::optional<UiFrame> FrameOf(const GameObject& object);
    // Active, under a canvas, and no canvas on the way up disabled.
    static bool IsShown(const GameObject& object);
    // Hierarchy order: the active scene, then the objects kept across loads; depth first.
    static bool HierarchyBefore(const GameObject& a, const GameObject& b);
};

}  // namespace vantrel
