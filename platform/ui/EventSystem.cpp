/*
 * Turns finger presses, moves and lifts into calls on the handler components of UI objects.
 * PointerDown raycasts once and stores the objects that own the press, click and drag in a Finger
 * kept by UiSystem; later moves and the lift go to those stored objects, wherever the finger is by
 * then. Scripted presses first check that a real finger would reach the widget, then take the same
 * path under ids of their own. Handlers may change the scene or the finger list, so state is
 * copied or taken off the list before they run.
 */
#include "platform/ui/EventSystem.h"

#include <cmath>
#include <vector>

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"

namespace vantrel {

VANTREL_COMPONENT(EventSystem);

namespace {
template <class I>
bool Handles(const GameObject& o) {
    // Switched-off components don't count, so a press on a disabled handler passes on to the
    // nearest ancestor with a live one.
    for (auto& c : o.components())
        if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return true;
    return false;
}

template <class I>
GameObject* HandlerObject(GameObject* from) {
    for (GameObject* o = from; o; o = o->parent())
        if (Handles<I>(*o)) return o;
    return nullptr;
}

// The object a press on `hit` belongs to: its down handler, or failing that its click handler.
GameObject* PressObject(GameObject* hit) {
    // The whole ancestry is searched for a down handler first, so one on a distant parent wins
    // over a click handler on the hit object itself.
    GameObject* o = HandlerObject<IPointerDownHandler>(hit);
    return o ? o : HandlerObject<IPointerClickHandler>(hit);
}

template <class I, class Call>
bool Deliver(GameObject* object, Call call) {
    if (!object || !object->activeInHierarchy()) return false;
    // Gathered first: a handler may add, remove or switch off components, or destroy the object. An object
    // has a handful of handlers at most, so a tap normally gathers them without the heap.
    constexpr size_t Inline = 8;
    Ref<Component> first[Inline];
    std::vector<Ref<Component>> rest;
    size_t count = 0;
    for (auto& c : object->components()) {
        if (!c->isActiveAndEnabled() || !dynamic_cast<I*>(c.get())) continue;
        if (count < Inline)
            first[count] = c.get();
        else
            rest.emplace_back(c.get());
        ++count;
    }
    bool reacted = false;
    for (size_t i = 0; i < count; ++i) {
        Component* c = i < Inline ? first[i].get() : rest[i - Inline].get();
        // Checked again just before the call, since an earlier handler may have destroyed or
        // disabled this one. The call stands on the right of |=, so the remaining handlers still
        // run after one has reacted.
        if (c && c->isActiveAndEnabled()) reacted |= call(*dynamic_cast<I*>(c));
    }
    return reacted;
}

// The pointer goes into the finger vector, so it must not be used after a press or release, nor
// after handlers that may cause one.
Finger* FindFinger(int id) {
    for (Finger& f : UiSystem::Get().fingers)
        if (f.id == id) return &f;
    return nullptr;
}

// Ends a finger's press: the up event goes to the object that took the press, then a click may
// follow. An unknown id does nothing.
bool Release(int id, glm::vec2 p, bool may_click) {
    auto& fingers = UiSystem::Get().fingers;
    auto it = std::find_if(fingers.begin(), fingers.end(), [id](const Finger& f) { return f.id == id; });
    if (it == fingers.end()) return false;
    // Off the list before any handler runs, so handlers may press and release freely.
    Finger f = *it;
    fingers.erase(it);
    PointerEvent e{id, p, f.press_position, p - f.position};
    bool reacted =
        Deliver<IPointerUpHandler>(f.press.get(), [&](IPointerUpHandler& h) { return h.OnPointerUp(e); });
    if (may_click && f.click) {
        // Raycast after the up handlers have run, so whatever they hid or uncovered counts. The
        // hit graphic may differ from the pressed one, such as a button's label instead of its
        // background, as long as both lead to the same click handler.
        GameObject* hit = EventSystem::Raycast(p);
        if (hit && HandlerObject<IPointerClickHandler>(hit) == f.click.get())
            reacted |= Deliver<IPointerClickHandler>(
                f.click.get(), [&](IPointerClickHandler& h) { return h.OnPointerClick(e); });
    }
    return reacted;
}

int NextScriptFinger() {
    int& n = UiSystem::Get().next_script_finger;
    // Wraps below 2^29, so the id stays between 2^30 and 2^30 + 2^29 - 1 and fits an int.
    n = (n + 1) % (1 << 29);
    return EventSystem::ScriptFingers + n;
}

// Where a tap on the widget lands, and whether it would reach the widget itself.
bool Aim(GameObject& widget, glm::vec2& point) {
    // A script taps hidden buttons all the time: their lines are built only for someone who reads them.
    const bool logged = Log::Wanted(LogLevel::Info);
    if (!UiLayout::IsShown(widget)) {
        if (logged) Log::Info(Str("UI: ", widget.Path(), " is not shown"));
        return false;
    }
    GameObject* target = PressObject(&widget);
    if (!target) {
        if (logged) Log::Info(Str("UI: ", widget.Path(), " takes no presses"));
        return false;
    }
    point = UiLayout::FrameOf(widget)->ScreenRect().center();
    // A finger cannot reach what lies beyond the screen's edge (a page scrolled out of view).
    glm::vec2 screen = EventSystem::ScreenSize();
    // Phrased as a negated test so that a NaN centre is turned away too.
    if (!(point.x >= 0 && point.y >= 0 && point.x <= screen.x && point.y <= screen.y)) {
        if (logged) Log::Info(Str("UI: ", widget.Path(), " is off the screen"));
        return false;
    }
    GameObject* hit = EventSystem::Raycast(point);
    GameObject* reached = hit ? PressObject(hit) : nullptr;
    // Compares the objects that would take the press, not the graphics hit: a child label covering
    // its button still resolves to the button and passes.
    if (reached != target) {
        if (logged)
            Log::Info(Str("UI: a tap on ", widget.Path(), " would reach ",
                          reached ? reached->Path()
                          : hit   ? hit->Path()
                                  : std::string("nothing")));
        return false;
    }
    return true;
}
}  // namespace

EventSystem* EventSystem::current() {
    auto& list = UiSystem::Get().event_systems;
    return list.empty() ? nullptr : list.back();
}

void EventSystem::EngineEnable() {
    UiSystem::Get().event_systems.Add(this, live_slot_);
}
void EventSystem::EngineDisable() {
    live_slot_.Leave();
}

void EventSystem::SetScreenSize(glm::vec2 size) {
    if (!(std::isfinite(size.x) && std::isfinite(size.y) && size.x >= 1 && size.y >= 1)) {
        Log::Warning(Str("UI: screen size ", size.x, "x", size.y, " ignored"));
        return;
    }
    UiSystem::Get().screen_size = size;
}

glm::vec2 EventSystem::ScreenSize() {
    return UiSystem::Get().screen_size;
}

void EventSystem::SetSafeInsets(float left, float top, float right, float bottom) {
    glm::vec4 insets(left, top, right, bottom);
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(insets[i]) || insets[i] < 0) {
            Log::Warning(Str("UI: safe-area insets ", left, ",", top, ",", right, ",", bottom, " ignored"));
            return;
        }
    UiSystem::Get().safe_insets = insets;
}

UiRect EventSystem::SafeArea() {
    const UiSystem& ui = UiSystem::Get();
    const glm::vec2 screen = ui.screen_size;
    const glm::vec4 in = ui.safe_insets;
    // Insets come as left, top, right, bottom while y runs up, so the bottom one raises min.y. On
    // 1920x1080, insets 100, 0, 50, 20 give (100, 20) to (1870, 1080).
    UiRect r{{in.x, in.w}, {screen.x - in.z, screen.y - in.y}};
    // Insets that leave nothing (a window shrunk below them) fall back to the whole screen.
    if (r.max.x - r.min.x < 1 || r.max.y - r.min.y < 1) return UiRect{{0, 0}, screen};
    return r;
}

GameObject* EventSystem::Raycast(glm::vec2 p) {
    auto& nodes = UiSystem::Get().hit_nodes;
    UiLayout::Collect(nodes);
    // Walked backwards, as later nodes lie on top. A node without a live raycast target lets the
    // point through to those beneath.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (!it->rect.Contains(p)) continue;
        for (auto& c : it->object->components())
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycast_target && g->isActiveAndEnabled())
                return it->object;
    }
    return nullptr;
}

bool EventSystem::PointerDown(int id, glm::vec2 p) {
    // A finger that goes down again lost its lift somewhere: end that press without a click.
    if (FindFinger(id)) Release(id, FindFinger(id)->position, false);
    Finger f;
    f.id = id;
    f.position = f.press_position = p;
    if (GameObject* hit = Raycast(p)) {
        // The three owners are looked up separately and may differ: a button inside a draggable
        // list takes the press and click while the list takes the drag.
        f.press = PressObject(hit);
        f.click = HandlerObject<IPointerClickHandler>(hit);
        f.drag = HandlerObject<IDragHandler>(hit);
    }
    Ref<GameObject> press = f.press;
    // Listed before the down handlers run, so a handler can already find, count or lift this
    // finger.
    UiSystem::Get().fingers.push_back(f);
    PointerEvent e{id, p, p, glm::vec2(0.0f)};
    return Deliver<IPointerDownHandler>(press.get(),
                                        [&](IPointerDownHandler& h) { return h.OnPointerDown(e); });
}

bool EventSystem::PointerMove(int id, glm::vec2 p) {
    Finger* f = FindFinger(id);
    if (!f) return false;
    // The delta is measured from the last position, so it must be taken before the position is
    // overwritten.
    PointerEvent e{id, p, f->press_position, p - f->position};
    f->position = p;
    // Copied out because a drag handler may press or release fingers, which can move or erase the
    // entry f points to.
    Ref<GameObject> drag = f->drag;
    return Deliver<IDragHandler>(drag.get(), [&](IDragHandler& h) { return h.OnDrag(e); });
}

bool EventSystem::PointerUp(int id, glm::vec2 p) {
    return Release(id, p, true);
}

void EventSystem::ReleaseAll() {
    // Ids are gathered first because each release edits the finger list and its handlers may lift
    // others; those already gone are skipped by the lookup below.
    std::vector<int> ids;
    for (const Finger& f : UiSystem::Get().fingers) ids.push_back(f.id);
    for (int id : ids)
        if (Finger* f = FindFinger(id)) Release(id, f->position, false);
}

int EventSystem::FingersDown() {
    return int(UiSystem::Get().fingers.size());
}

bool EventSystem::Click(GameObject& widget) {
    glm::vec2 p;
    if (!Aim(widget, p)) return false;
    int id = NextScriptFinger();
    bool reacted = PointerDown(id, p);
    // The release raycasts anew, so a down handler that covers or hides the widget costs it the
    // click.
    reacted |= PointerUp(id, p);
    return reacted;
}

bool EventSystem::PointerDownOn(GameObject& widget) {
    glm::vec2 p;
    if (!Aim(widget, p)) return false;
    int id = NextScriptFinger();
    Ref<GameObject> keep = &widget;
    bool reacted = PointerDown(id, p);
    // A down handler may already have lifted this finger, and then there is nothing to mark.
    if (Finger* f = FindFinger(id)) f->scripted_on = keep;
    return reacted;
}

bool EventSystem::PointerUpOn(GameObject& widget) {
    auto& fingers = UiSystem::Get().fingers;
    // Newest first, so of two scripted presses on one widget the later is lifted first. Aim is not
    // asked again: a widget hidden since the press can still be released.
    for (auto it = fingers.rbegin(); it != fingers.rend(); ++it)
        if (it->scripted_on.get() == &widget) return PointerUp(it->id, it->position);
    Log::Info(Str("UI: no scripted press holds ", widget.Path()));
    return false;
}

}  // namespace vantrel
