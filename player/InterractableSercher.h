#pragma once
// A trigger volume of the vantrel that reports the interactables whose colliders enter and leave it.
#include <functional>

#include "platform/base/Event.h"
#include "platform/scene/Component.h"
#include "player/IInterractable.h"

namespace vantrel {

class InterractableSercher : public Component {
public:
    using Handler = std::function<void(IInterractable&)>;

    Event<IInterractable&> OnObjectEnter;
    Event<IInterractable&> OnObjectExit;

    // Subscribes the two handlers for as long as this searcher lives.
    void Init(Handler on_enter, Handler on_exit);

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    SubscriptionSet subscriptions;
};

}  // namespace vantrel
