#pragma once
// Moves its object under gravity, forces and contacts (dynamic), or exactly where code puts it (kinematic).
// Its solid shape is the non-trigger colliders on its own object.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/content/Fields.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

class btCompoundShape;
class btRigidBody;
struct btDbvtNode;

namespace vantrel {

class Collider;
class PhysicsWorld;

// Axes a dynamic body may not move along or turn about, in world space.
struct RigidbodyConstraints {
    bool freeze_position_x = false;
    bool freeze_position_y = false;
    bool freeze_position_z = false;
    bool freeze_rotation_x = false;
    bool freeze_rotation_y = false;
    bool freeze_rotation_z = false;
    void Visit(Fields& f);
};

enum class ForceMode {
    Force,           // newtons, spread over the step, scaled by 1/mass
    Impulse,         // newton-seconds, at once, scaled by 1/mass
    VelocityChange,  // metres per second, at once, whatever the mass
    Acceleration     // metres per second squared, spread over the step, whatever the mass
};

// Triggers, and colliders on child objects, ride along with the body and count as carried by it, but a solid
// collider on a child does not hold the body up: put the colliders that carry a body on its own object.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    // Radians per second.
    glm::vec3 angularVelocity() const;
    void SetAngularVelocity(const glm::vec3& velocity);
    bool useGravity() const { return use_gravity_; }
    void SetUseGravity(bool use);
    bool isKinematic() const { return step_.kinematic; }
    void SetIsKinematic(bool kinematic);
    float mass() const { return mass_; }
    void SetMass(float mass);
    // Share of linear (angular) speed lost per second, as an exponential rate.
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angular_drag_; }
    void SetAngularDrag(float drag);
    const RigidbodyConstraints& constraints() const { return constraints_; }
    void SetConstraints(const RigidbodyConstraints& constraints);

    // Ignored by kinematic bodies, which go where code puts them.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    // Moves the body during the next physics step: a kinematic body sweeps there (pushing what it meets), a
    // dynamic one is placed there. The transform follows after the step.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);
    // The body's pose as of the last physics step (the transform's while the body is off).
    glm::vec3 position() const;
    glm::quat rotation() const;

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void Visit(Fields& f) override;

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend class Collider;
    friend class PhysicsWorld;

    bool dynamic() const { return !step_.kinematic; }
    // Content can hold any number; a body needs positive mass and non-negative drag.
    void Sanitize();

    // What the physics world's pass over every body reads each step comes first, beside the component's own
    // fields, so that a crowd's walk touches as few cache lines as it can.
    Transform* transform_ = nullptr;
    // Its leaf in the physics world's inert tree while it is kept out of Bullet's world.
    btDbvtNode* inert_leaf_ = nullptr;
    uint64_t synced_version_ = 0;
    // The pose body and transform last agreed on: code that writes the same pose again moves nothing. Its
    // scale is the one the shapes were built for.
    Transform::Pose synced_;
    int layer_ = 0;
    // Its place among the kept-out objects whose leaves wait for a refit (-1: none).
    int inert_moved_ = -1;
    // What decides the physics world's work on the body after its pose each step, side by side so that the
    // common case (kinematic, no move of its own under way) is one comparison.
    struct StepFlags {
        bool kinematic = false;
        bool move_position_pending = false;
        bool move_rotation_pending = false;
        // A kinematic body moved by MovePosition/MoveRotation writes its pose back after the step.
        bool moved = false;
    };
    StepFlags step_;
    // Kept out of Bullet's world and moved by code: the body has yet to take the synced pose.
    bool pose_pending_ = false;
    // Before the body, which is destroyed first. After the fields above: a crowd's step does not read them.
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;

    float mass_ = 1;
    float drag_ = 0;
    float angular_drag_ = 0.05f;
    bool use_gravity_ = true;
    RigidbodyConstraints constraints_;

    // Owned by the physics world's bookkeeping while the body is live.
    PhysicsWorld* world_ = nullptr;
    // The colliders of the compound, in child order.
    std::vector<Collider*> shape_colliders_;
    glm::vec3 pending_velocity_{0.0f};
    glm::vec3 pending_angular_velocity_{0.0f};
    glm::vec3 pre_step_velocity_{0.0f};
    glm::vec3 move_position_{0.0f};
    glm::quat move_rotation_{1, 0, 0, 0};
    int index_ = -1;
    int id_ = -1;
    // The standalone colliders (triggers, colliders on child objects) riding on this body, linked through
    // Collider::next_rider_, newest first.
    Collider* first_rider_ = nullptr;
};

}  // namespace vantrel
