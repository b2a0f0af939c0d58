/*
 * Gives a game object a Bullet rigid body, through a component that checks each input and then
 * either stores it or passes it on. The pointer world_ decides which: while it is null, velocities
 * wait in pending fields and poses go straight to the Transform; once it is set, reads and writes
 * go to body_. Changes to mass, drag, gravity use, constraints or kinematic state are stored
 * first, then PhysicsWorld is called to apply them from the stored fields. Enabling repairs bad
 * settings before the body joins the world.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(Rigidbody);

void RigidbodyConstraints::Visit(Fields& f) {
    f("freeze_position_x", freeze_position_x);
    f("freeze_position_y", freeze_position_y);
    f("freeze_position_z", freeze_position_z);
    f("freeze_rotation_x", freeze_rotation_x);
    f("freeze_rotation_y", freeze_rotation_y);
    f("freeze_rotation_z", freeze_rotation_z);
}

Rigidbody::Rigidbody() = default;

// Covers a body destroyed while still registered, so that the world isn't left holding a pointer
// to it.
Rigidbody::~Rigidbody() {
    if (world_) world_->Remove(*this);
}

glm::vec3 Rigidbody::velocity() const {
    return world_ ? ToGlm(body_->getLinearVelocity()) : pending_velocity_;
}

// A kinematic body in the world ignores the call without a warning; before that, the value is kept
// whatever the kind.
void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    if (!AllFinite(velocity)) {
        Log::Warning(Str("Rigidbody on ", gameObject().Path(), ": ignoring a non-finite velocity"));
        return;
    }
    if (!world_) {
        pending_velocity_ = velocity;
    } else if (dynamic()) {
        body_->setLinearVelocity(ToBt(velocity));
        body_->activate(true);
    }
}

glm::vec3 Rigidbody::angularVelocity() const {
    return world_ ? ToGlm(body_->getAngularVelocity()) : pending_angular_velocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
    if (!AllFinite(velocity)) {
        Log::Warning(Str("Rigidbody on ", gameObject().Path(), ": ignoring a non-finite angular velocity"));
        return;
    }
    if (!world_) {
        pending_angular_velocity_ = velocity;
    } else if (dynamic()) {
        body_->setAngularVelocity(ToBt(velocity));
        body_->activate(true);
    }
}

void Rigidbody::SetUseGravity(bool use) {
    use_gravity_ = use;
    if (!world_) return;
    world_->ApplySettings(*this);
    // Bullet doesn't integrate a sleeping body, so without this one at rest would hang in place
    // when gravity is turned on.
    if (dynamic()) body_->activate(true);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (step_.kinematic == kinematic) return;
    // Stored before Readd, which receives the body with its new kind already set.
    step_.kinematic = kinematic;
    if (world_) world_->Readd(*this);
}

void Rigidbody::SetMass(float mass) {
    // Written as a negated test so that NaN, for which each comparison is false, is rejected along
    // with zero, negatives and infinity.
    if (!(std::isfinite(mass) && mass > 0)) {
        Log::Warning(Str("Rigidbody on ", gameObject().Path(), ": mass must be positive, not ", mass));
        return;
    }
    mass_ = mass;
    if (!world_) return;
    world_->UpdateMass(*this);
    world_->ApplySettings(*this);
}

void Rigidbody::SetDrag(float drag) {
    if (!(std::isfinite(drag) && drag >= 0)) {
        Log::Warning(Str("Rigidbody on ", gameObject().Path(), ": drag must be zero or more, not ", drag));
        return;
    }
    drag_ = drag;
    if (world_) world_->ApplySettings(*this);
}

void Rigidbody::SetAngularDrag(float drag) {
    if (!(std::isfinite(drag) && drag >= 0)) {
        Log::Warning(
            Str("Rigidbody on ", gameObject().Path(), ": angular drag must be zero or more, not ", drag));
        return;
    }
    angular_drag_ = drag;
    if (world_) world_->ApplySettings(*this);
}

void Rigidbody::SetConstraints(const RigidbodyConstraints& constraints) {
    constraints_ = constraints;
    if (world_) world_->ApplySettings(*this);
}

// Unlike a velocity, a force given outside the world is dropped, not kept for later.
void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!world_ || step_.kinematic) return;
    if (!AllFinite(force)) {
        Log::Warning(Str("Rigidbody on ", gameObject().Path(), ": ignoring a non-finite force"));
        return;
    }
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            body_->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides force by mass, so multiplying first cancels it: at mass 4, an
            // acceleration of 3 becomes a force of 12 and yields 3 again.
            body_->applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            body_->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            // setLinearVelocity doesn't apply the linear factor as the force and impulse calls do,
            // so it is applied here: with factor (1, 0, 1), a change of (2, 3, 0) adds (2, 0, 0).
            body_->setLinearVelocity(body_->getLinearVelocity() + f * body_->getLinearFactor());
            break;
    }
    body_->activate(true);
}

void Rigidbody::MovePosition(const glm::vec3& position) {
    if (!AllFinite(position)) {
        Log::Warning(Str("Rigidbody on ", gameObject().Path(), ": ignoring a non-finite position"));
        return;
    }
    if (!world_) {
        transform().SetPosition(position);
        return;
    }
    // Only recorded here, so a later call before the move is taken up replaces this one.
    move_position_ = position;
    step_.move_position_pending = true;
}

void Rigidbody::MoveRotation(const glm::quat& rotation) {
    // A quaternion of almost no length has no direction, and normalizing it below would divide by
    // nearly zero.
    if (!AllFinite(rotation) || glm::length(rotation) < 1e-6f) {
        Log::Warning(Str("Rigidbody on ", gameObject().Path(), ": ignoring an unusable rotation"));
        return;
    }
    if (!world_) {
        transform().SetRotation(rotation);
        return;
    }
    move_rotation_ = glm::normalize(rotation);
    step_.move_rotation_pending = true;
}

glm::vec3 Rigidbody::position() const {
    if (!world_) return transform().position();
    // A kept-out body may lag behind its recorded pose, so it is settled before the read; this
    // changes the body, hence the const_cast.
    world_->SettlePose(const_cast<Rigidbody&>(*this));
    return ToGlm(body_->getWorldTransform().getOrigin());
}

glm::quat Rigidbody::rotation() const {
    if (!world_) return transform().rotation();
    world_->SettlePose(const_cast<Rigidbody&>(*this));
    return ToGlm(body_->getWorldTransform().getRotation());
}

void Rigidbody::Sleep() {
    if (!world_ || !dynamic()) return;
    // Velocities are cleared first, so the body neither reports motion while asleep nor resumes it
    // on waking.
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (world_ && dynamic()) body_->activate(true);
}

bool Rigidbody::IsSleeping() const {
    return world_ && dynamic() && body_->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Visit(Fields& f) {
    f("mass", mass_);
    f("drag", drag_);
    f("angular_drag", angular_drag_);
    f("use_gravity", use_gravity_);
    f("is_kinematic", step_.kinematic);
    f("constraints", constraints_);
}

// Replaces unusable settings with defaults, logging the old value first: a mass of -2 is reported,
// then becomes 1.
void Rigidbody::Sanitize() {
    auto fix = [this](float& value, bool ok, float fallback, const char* what) {
        if (ok) return;
        Log::Warning(Str("Rigidbody on ", gameObject().Path(), ": ", what, " ", value, " is unusable; using ",
                         fallback));
        value = fallback;
    };
    fix(mass_, std::isfinite(mass_) && mass_ > 0, 1, "mass");
    fix(drag_, std::isfinite(drag_) && drag_ >= 0, 0, "drag");
    fix(angular_drag_, std::isfinite(angular_drag_) && angular_drag_ >= 0, 0.05f, "angular drag");
}

void Rigidbody::EngineEnable() {
    Sanitize();
    PhysicsWorld::Get().Add(*this);
}

void Rigidbody::EngineDisable() {
    if (world_) world_->Remove(*this);
}

}  // namespace vantrel
