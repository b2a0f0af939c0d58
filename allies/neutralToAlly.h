#pragma once
// An older component on an animal with a sphere trigger: it hides an ally button when a neutral, ally or
// mission-giver collider leaves the trigger, and switches the trigger back on whenever it finds it off.
#include <string_view>

#include "platform/scene/Behaviour.h"

namespace vantrel {

class SphereCollider;

class neutralToAlly : public Behaviour {
public:
    // The button it hides.
    Ref<GameObject> btnGetAlly;

    void Visit(Fields& f) override;
    void Messages(MessageTable& m) override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void GetOverHere();

private:
    SphereCollider* Trigger();

    // Seconds the trigger stays off; nothing sets it.
    float timer = 0;
    Ref<SphereCollider> trigger;
};

}  // namespace vantrel
