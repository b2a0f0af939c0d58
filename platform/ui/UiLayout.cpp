/*
 * Works out where UI objects sit, composing frames from a root canvas downwards, and in which
 * order they draw. Collect() sorts the root canvases and walks each tree; FrameOf() climbs from
 * one object to its topmost canvas and places each level on the return. Both use RootFrame() and
 * Place(), so their results agree. FrameOf() ignores whether objects are active or canvases
 * enabled, which IsShown() answers separately.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiSystem.h"

namespace vantrel {

namespace {
UiFrame RootFrame(const Canvas& canvas) {
    UiRect area{{0, 0}, UiSystem::Get().screen_size};
    if (canvas.fit_safe_area) area = EventSystem::SafeArea();
    float scale = canvas.ScaleFactor(area.size());
    UiFrame f;
    f.origin = area.min;
    f.scale = glm::vec2(scale);
    // An area of 1920 x 1080 at scale 2 is 960 x 540 canvas units. local.min stays 0, so the
    // origin here is the area's bottom left corner.
    f.local.max = area.size() / scale;
    return f;
}

// `root` must be the object itself or one of its ancestors and must have a Canvas; the climb has
// no other end.
UiFrame FrameBelow(const GameObject& object, const GameObject& root) {
    if (&object == &root) return RootFrame(*root.GetComponent<Canvas>());
    UiFrame parent = FrameBelow(*object.parent(), root);
    auto* rt = object.GetComponent<RectTransform>();
    return rt ? rt->Place(parent) : parent;
}

void Walk(GameObject& object, const UiFrame& frame, Canvas* canvas, std::vector<UiNode>& out) {
    out.push_back({&object, canvas, frame.ScreenRect(), frame});
    for (auto& child : object.children()) {
        if (!child->activeInHierarchy()) continue;
        // A disabled nested canvas hides its whole branch. An enabled one is laid out like any
        // other child, and its nodes still name the root canvas.
        if (auto* nested = child->GetComponent<Canvas>(); nested && !nested->enabled()) continue;
        auto* rt = child->GetComponent<RectTransform>();
        Walk(*child, rt ? rt->Place(frame) : frame, canvas, out);
    }
}

int SceneRank(const GameObject& o) {
    Engine& e = Engine::Get();
    if (o.scene() == &e.activeScene()) return 0;
    return o.scene() == &e.persistentScene() ? 1 : 2;
}

// The number of ancestors: 0 for an object without a parent.
int Depth(const GameObject* o) {
    int d = 0;
    while ((o = o->parent())) ++d;
    return d;
}
}  // namespace

void UiLayout::Collect(std::vector<UiNode>& out) {
    out.clear();
    UiSystem& ui = UiSystem::Get();
    // The list lives in UiSystem so that its storage is reused from call to call.
    auto& roots = ui.root_scratch;
    roots.clear();
    for (Canvas* c : ui.canvases)
        if (c->IsRoot()) roots.push_back(c);
    const auto before = [](const Canvas* a, const Canvas* b) {
        if (a->sorting_order != b->sorting_order) return a->sorting_order < b->sorting_order;
        return HierarchyBefore(a->gameObject(), b->gameObject());
    };
    // A stable insertion sort: there are a handful of root canvases, and std::stable_sort would take a buffer
    // from the heap on every tap.
    for (size_t i = 1; i < roots.size(); ++i)
        for (size_t j = i; j > 0 && before(roots[j], roots[j - 1]); --j) std::swap(roots[j], roots[j - 1]);
    for (Canvas* c : roots) Walk(c->gameObject(), RootFrame(*c), c, out);
}

std::optional<UiFrame> UiLayout::FrameOf(const GameObject& object) {
    const GameObject* root = nullptr;
    // The loop does not stop at the first canvas: each one higher up replaces it, leaving the
    // topmost.
    for (const GameObject* o = &object; o; o = o->parent())
        if (o->GetComponent<Canvas>()) root = o;
    if (!root) return std::nullopt;
    return FrameBelow(object, *root);
}

bool UiLayout::IsShown(const GameObject& object) {
    if (!object.activeInHierarchy()) return false;
    bool under_canvas = false;
    for (const GameObject* o = &object; o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) {
            // The climb goes on past an enabled canvas, because a disabled one further up hides
            // the object too.
            if (!c->enabled()) return false;
            under_canvas = true;
        }
    return under_canvas;
}

bool UiLayout::HierarchyBefore(const GameObject& a, const GameObject& b) {
    if (&a == &b) return false;
    int ra = SceneRank(a), rb = SceneRank(b);
    // Sibling positions are compared only when the ranks are equal.
    if (ra != rb) return ra < rb;
    const GameObject* x = &a;
    const GameObject* y = &b;
    // The deeper object is lifted to the other's level first: depths 3 and 1 move it up two
    // parents. From there both climb together until they share a parent.
    int dx = Depth(x), dy = Depth(y);
    for (; dx > dy; --dx) x = x->parent();
    for (; dy > dx; --dy) y = y->parent();
    // One contains the other: the ancestor comes first.
    if (x == y) return Depth(&a) < Depth(&b);
    while (x->parent() != y->parent()) x = x->parent(), y = y->parent();
    // Both are now siblings, or both have no parent, so their positions decide for everything
    // beneath them: a grandchild under sibling 0 comes before sibling 1 itself.
    return x->transform().GetSiblingIndex() < y->transform().GetSiblingIndex();
}

}  // namespace vantrel
