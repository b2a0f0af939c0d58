/*
 * Turns every change of a component's live state into engine registration plus OnEnable or
 * OnDisable, with the engine side as the outer pair.
 */
#include "platform/scene/Component.h"

#include <atomic>

#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

const std::string& Component::name() const { return game_object_->name(); }
const std::string& Component::tag() const { return game_object_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return game_object_->CompareTag(tag); }
const char* Component::TypeName() const { return type_ ? type_->name.c_str() : "Component"; }

bool Component::isActiveAndEnabled() const { return live_; }

void Component::MarkAwoken() {
    // Shared by every engine: only the order within one engine's scenes is ever compared.
    static std::atomic<uint64_t> woken{0};
    awoken_ = true;
    // Incremented before it is stored, so the first waker gets 1 and 0 keeps meaning not yet
    // woken.
    wake_order_ = ++woken;
}

void Component::SetEnabled(bool enabled) {
    enabled_ = enabled;
    // Before Awake this only records the flag; the object's activation reads enabled_ later.
    SetLive(enabled_ && awoken_ && game_object_ && game_object_->activeInHierarchy());
}

void Component::SetLive(bool live) {
    if (live_ == live) return;
    // Set before the callbacks, so a nested call with the same value returns at once.
    live_ = live;
    if (live) {
        EngineEnable();
        OnEnable();
    } else {
        OnDisable();
        EngineDisable();
    }
}

}  // namespace vantrel
