#include "player/InterractableSercher.h"

#include <utility>

#include "platform/content/ComponentRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(InterractableSercher);

void InterractableSercher::Init(Handler on_enter, Handler on_exit) {
    // Room for a crowded camp up front: counting one more object in mid-fight takes no heap.
    inside.reserve(32);
    subscriptions += OnObjectEnter.Subscribe(std::move(on_enter));
    subscriptions += OnObjectExit.Subscribe(std::move(on_exit));
}

void InterractableSercher::OnTriggerEnter(Collider& other) {
    CountIn(other);
}

void InterractableSercher::CountIn(Collider& other) {
    GameObject& object = other.gameObject();
    std::erase_if(inside, [](const Inside& entry) { return !entry.object; });
    for (Inside& entry : inside) {
        if (entry.object.get() != &object) continue;
        ++entry.colliders;
        return;
    }
    IInterractable* found = object.GetComponent<IInterractable>();
    if (!found) return;
    inside.push_back({Ref<GameObject>(&object), InterractableRef(*found), 1});
    OnObjectEnter.Invoke(*found);
}

void InterractableSercher::OnTriggerExit(Collider& other) {
    // Whatever was counted in is counted out, even if its tag or its components changed while it was inside:
    // nothing may stay in a list after its object has left.
    for (size_t i = 0; i < inside.size(); ++i) {
        Inside& entry = inside[i];
        if (entry.object.get() != &other.gameObject()) continue;
        if (--entry.colliders > 0) return;
        IInterractable* target = entry.target.get();
        inside.erase(inside.begin() + std::ptrdiff_t(i));
        if (target) OnObjectExit.Invoke(*target);
        return;
    }
}

void InterractableSercher::OnDisable() {
    // An inactive volume is told no exits: what it held leaves now, and whatever is still there when it wakes
    // enters afresh.
    std::vector<Inside> held = std::move(inside);
    inside.clear();
    for (Inside& entry : held)
        if (IInterractable* target = entry.target.get()) OnObjectExit.Invoke(*target);
}

int InterractableSercher::Overlaps(const GameObject& object) const {
    for (const Inside& entry : inside)
        if (entry.object.get() == &object) return entry.colliders;
    return 0;
}

}  // namespace vantrel
