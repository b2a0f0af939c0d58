#pragma once
// What a collision-enter callback learns: the other collider and its body, where the two touch and how fast
// they met. Valid during the callback only.
#include <array>

#include <glm/vec3.hpp>

#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

struct ContactPoint {
    glm::vec3 point{0.0f};
    // Out of the other collider, towards the receiver.
    glm::vec3 normal{0.0f};
    // Negative while the shapes overlap.
    float separation = 0;
};

struct Collision {
    static constexpr int MaxContacts = 4;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    // The receiver's velocity minus the other's, as they met (before the contact was resolved).
    glm::vec3 relative_velocity{0.0f};
    std::array<ContactPoint, MaxContacts> contacts{};
    int contact_count = 0;

    GameObject& gameObject() const { return collider->gameObject(); }
    Transform& transform() const { return collider->transform(); }
};

}  // namespace vantrel
