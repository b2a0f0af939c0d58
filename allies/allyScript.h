#pragma once
// An older component on some animals with a rigid body: touching an object tagged "ally" pushes its own body
// back with the contact's impulse reversed, so such animals bounce off each other.
#include <glm/vec3.hpp>

#include "platform/scene/Behaviour.h"

namespace vantrel {

class allyScript : public Behaviour {
public:
    void OnCollisionEnter(const Collision& collision) override;

    // The impulse this body gave the other at the contact, pointing at the other: what stops two bodies that
    // meet, from their masses and the speed they met at. Zero when they were not closing.
    static glm::vec3 ContactImpulse(const Collision& collision, float own_mass);
};

}  // namespace vantrel
