/*
 * Keeps a list per engine of the on-screen control groups, and shows, hides or queries the newest
 * one. Awake adds a group and OnDestroy removes it, so hiding leaves it in the list to be shown
 * again.
 */
#include "platform/input/TouchControls.h"

#include <vector>

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(TouchControls);

namespace {
// Held from Awake to OnDestroy rather than while live: a hidden group is inactive and must still be found.
struct Groups : EngineSystem {
    std::vector<Ref<TouchControls>> list;
};

Groups& All() {
    return Engine::CurrentSystem<Groups>();
}
}  // namespace

TouchControls* TouchControls::Current() {
    auto& list = All().list;
    // Empty references go first, or the last entry could be null while an older group still
    // exists.
    EraseEmpty(list);
    return list.empty() ? nullptr : list.back().get();
}

void TouchControls::SetVisible(bool visible) {
    if (TouchControls* c = Current())
        c->Show(visible);
    else
        Log::Warning(Str("TouchControls: no on-screen controls to ", visible ? "show" : "hide"));
}

bool TouchControls::Visible() {
    TouchControls* c = Current();
    return c && c->shown();
}

void TouchControls::Show(bool visible) {
    gameObject().SetActive(visible);
}
bool TouchControls::shown() const {
    return gameObject().activeInHierarchy();
}

void TouchControls::Awake() {
    All().list.emplace_back(this);
}

void TouchControls::OnDestroy() {
    // The remaining groups keep their order, so Current falls back to the one that woke before.
    std::erase_if(All().list, [this](const Ref<TouchControls>& r) { return r.get() == this || !r; });
}

}  // namespace vantrel
