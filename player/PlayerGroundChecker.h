#pragma once
// A small trigger volume under the vantrel: the vantrel is on the ground while a collider of a ground layer
// (12 or 23) overlaps it.
#include <vector>

#include "platform/scene/Behaviour.h"

namespace vantrel {

class PlayerController;

class PlayerGroundChecker : public Behaviour {
public:
    static bool IsGround(int layer);

    void Start() override;
    void ReserveRoom() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnDisable() override;

    // Ground colliders overlapping the volume now.
    int GroundCount() const { return int(ground.size()); }

private:
    PlayerController* Character();

    Ref<PlayerController> character;
    // Every ground collider inside, so that leaving one of two overlapping pieces keeps the vantrel grounded.
    std::vector<Ref<Collider>> ground;
};

}  // namespace vantrel
