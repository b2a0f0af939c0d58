#pragma once
// Shows its object's first child while the player is inside its trigger (a sign, a glow over a place).
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

class SetChildActiveOnPlayerTrigger : public Behaviour {
public:
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    GameObject* Child() const { return child.get(); }

private:
    Ref<GameObject> child;
};

}  // namespace vantrel
