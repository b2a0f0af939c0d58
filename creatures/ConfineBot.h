#pragma once
// Pins a creature to where it stood at the start until the player comes near.
#include <glm/vec3.hpp>

#include "platform/scene/Behaviour.h"

namespace vantrel {

class NPCBehaviour;

class ConfineBot : public Behaviour {
public:
    glm::vec3 initialPosition{0.0f};
    float canMoveWhenPlayerCloserThan = 100;
    Ref<NPCBehaviour> bot;

    void Visit(Fields& f) override;
    void Start() override;
    void Update() override;

    // The player's object is strictly closer than the radius.
    bool PlayerIsNear(float radius) const { return PlayerWithin(transform(), radius); }
    // The same for any transform; false while there is no player.
    static bool PlayerWithin(const Transform& from, float radius);
};

}  // namespace vantrel
