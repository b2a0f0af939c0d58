/*
 * Turns the start of a collision with an object tagged "ally" into a push on this body. The
 * handler filters the contact, ContactImpulse derives an impulse from the summed normals, the
 * closing speed and both masses, and the handler applies it with its sign reversed, so the push
 * points away from the other object.
 */
#include "allies/allyScript.h"

#include <glm/geometric.hpp>

#include "platform/content/ComponentRegistry.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(allyScript);

glm::vec3 allyScript::ContactImpulse(const Collision& collision, float own_mass) {
    if (collision.contact_count == 0 || own_mass <= 0) return glm::vec3(0.0f);
    glm::vec3 normal(0.0f);
    for (int i = 0; i < collision.contact_count; ++i) normal += collision.contacts[size_t(i)].normal;
    // Normals that cancel out leave no direction, and normalizing a zero vector would give NaN.
    if (glm::dot(normal, normal) < 1e-12f) return glm::vec3(0.0f);
    normal = glm::normalize(normal);
    // The normal points out of the other toward this body; closing speed is motion against it.
    const float closing = -glm::dot(collision.relative_velocity, normal);
    if (closing <= 0) return glm::vec3(0.0f);
    const Rigidbody* other = collision.rigidbody;
    const bool other_moves = other && !other->isKinematic() && other->mass() > 0;
    // Masses 2 and 6 give 2 * 6 / 8 = 1.5, so closing at 4 makes an impulse of 6. An other that is
    // kinematic or has no body counts as immovable, and the own mass stands.
    const float reduced = other_moves ? own_mass * other->mass() / (own_mass + other->mass()) : own_mass;
    return -normal * (reduced * closing);
}

void allyScript::OnCollisionEnter(const Collision& collision) {
    if (!collision.collider || !collision.gameObject().CompareTag("ally")) return;
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (!rb) return;
    rb->AddForce(-ContactImpulse(collision, rb->mass()));
}

}  // namespace vantrel
