#include "player/InterractableSercher.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(InterractableSercher);

void InterractableSercher::Init(Handler on_enter, Handler on_exit) {
    subscriptions += OnObjectEnter.Subscribe(std::move(on_enter));
    subscriptions += OnObjectExit.Subscribe(std::move(on_exit));
}

void InterractableSercher::OnTriggerEnter(Collider& other) {
    if (auto* found = other.gameObject().GetComponent<IInterractable>()) OnObjectEnter.Invoke(*found);
}

void InterractableSercher::OnTriggerExit(Collider& other) {
    if (auto* found = other.gameObject().GetComponent<IInterractable>()) OnObjectExit.Invoke(*found);
}

}  // namespace vantrel
