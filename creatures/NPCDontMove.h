#pragma once
// Pins an object to where it stood at the start until the player comes near.
#include <glm/vec3.hpp>

#include "platform/scene/Behaviour.h"

namespace vantrel {

class NPCDontMove : public Behaviour {
public:
    glm::vec3 initialPosition{0.0f};
    float canMoveWhenPlayerCloserThan = 100;

    void Visit(Fields& f) override;
    void Start() override;
    void Update() override;
};

}  // namespace vantrel
