#pragma once
// A trigger volume of the vantrel that reports the interactables whose objects come into it and leave it. An
// object is in while any of its colliders is: a creature's body and its interaction sphere count as one.
#include <functional>
#include <vector>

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
    void OnDisable() override;

    // Colliders of `object` inside the volume now; 0 when the object is not in.
    int Overlaps(const GameObject& object) const;

protected:
    // Counts a collider of an interactable's object in; the object's first raises OnObjectEnter.
    void CountIn(Collider& other);

private:
    struct Inside {
        Ref<GameObject> object;
        InterractableRef target;
        int colliders;
    };

    std::vector<Inside> inside;
    SubscriptionSet subscriptions;
};

}  // namespace vantrel
