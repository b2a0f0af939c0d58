/*
 * Holds the settings common to all colliders and passes changes on to the physics world while the
 * collider belongs to one. Enabling adds it to the world and disabling removes it; in between,
 * world_ is set and the setters notify through it. With world_ null they only store the value, and
 * a shape change leaves shape_dirty_ set.
 */
#include "platform/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include "platform/base/Log.h"
#include "platform/content/Fields.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

Collider::Collider() = default;

Collider::~Collider() {
    // Normally gone already (EngineDisable); never run callbacks from a destructor.
    if (world_) world_->Drop(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (is_trigger_ == trigger) return;
    is_trigger_ = trigger;
    if (world_) world_->Reattach(*this);
}

void Collider::SetExcludeLayers(uint32_t layers) {
    // Compared as unsigned because the field is a signed int: a mask with bit 31 set is stored as
    // a negative number.
    if (uint32_t(exclude_layers_) == layers) return;
    exclude_layers_ = int(layers);
    if (world_) world_->ExcludeChanged(*this);
}

void Collider::SetCenter(const glm::vec3& center) {
    if (!AllFinite(center)) {
        Log::Warning(Str("Collider on ", gameObject().Path(), ": ignoring a non-finite centre"));
        return;
    }
    center_ = center;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    shape_dirty_ = true;
    if (world_) world_->RebuildShape(*this);
}

// A compound child has no pose of its own, so the body's pose is settled first, then shifted by
// the unrotated offset. The result is centre and half size: corners at 1 and 5 give 3 and 2.
Bounds Collider::bounds() const {
    if (!attached_) return {transform().position(), glm::vec3(0.0f)};
    if (in_compound_) world_->SettlePose(*rigidbody_);
    const btTransform pose = in_compound_ ? rigidbody_->body_->getWorldTransform() *
                                                btTransform(btQuaternion::getIdentity(), ToBt(offset_))
                                          : object_->getWorldTransform();
    btVector3 lo, hi;
    shape_->getAabb(pose, lo, hi);
    return {ToGlm((lo + hi) * btScalar(0.5)), ToGlm((hi - lo) * btScalar(0.5))};
}

void Collider::Visit(Fields& f) {
    f("is_trigger", is_trigger_);
    f("exclude_layers", exclude_layers_);
}

void Collider::EngineEnable() {
    PhysicsWorld::Get().Add(*this);
}

void Collider::EngineDisable() {
    if (world_) world_->Remove(*this);
}

}  // namespace vantrel
