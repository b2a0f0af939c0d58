#pragma once
// The physics service of one engine: owns the Bullet world, keeps bodies and transforms in step, steps once
// per physics step and hands the contacts to the ContactTracker. Joins the current engine on first use.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/base/Object.h"
#include "platform/physics/ContactTracker.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Transform.h"

class btBroadphaseAabbCallback;
class btCollisionObject;
class btDiscreteDynamicsWorld;
struct btDbvtNode;

namespace vantrel {

class Collider;
class Rigidbody;

// Each step: transforms moved by code go to their bodies, Bullet steps exactly once by the engine's step,
// moving bodies write their poses back, then the callbacks go out.
//
// Pairing rule: two colliders meet when the layer matrix allows their layers, they belong to different
// bodies, and either one of them is on a dynamic body, or one is a trigger and at least one has a Rigidbody
// (kinematic counts). So static-static and kinematic-static solids never pair, and a trigger needs a body.
class PhysicsWorld : public EngineSystem, private Transform::Watcher {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld& Get();

    void BeginFrame(float unscaled_dt) override;
    void FixedStep(float dt) override;
    void EndFrame() override;
    void SceneUnloading(Scene& scene) override;
    void SceneLoaded(Scene& scene) override;

    glm::vec3 gravity() const { return gravity_; }
    void SetGravity(const glm::vec3& gravity);
    uint32_t LayerMask(int layer) const { return layer >= 0 && layer < 32 ? matrix_[size_t(layer)] : 0u; }
    void SetLayerCollision(int a, int b, bool collide);
    // Pushes transforms moved by code to their bodies and their boxes now.
    void SyncTransforms() { Push(true, false); }

    btDiscreteDynamicsWorld& bullet();
    // A pair standing still replays its last narrow phase instead of computing it again, exactly (see
    // PairMemo.h). Off, every pair computes it each step, as Bullet alone does.
    void SetPairMemo(bool on);
    // Narrow phases of pairs replayed since the world began.
    uint64_t PairsReplayed() const;
    // Off: each step walks every collision object to refresh boxes and number islands, as Bullet alone does,
    // rather than only the bodies and the colliders that can be awake (for comparisons).
    void SetShortWalks(bool on);
    // The collider behind a collision object Bullet reports; for a rigidbody, its compound child.
    static Collider* ColliderOf(const btCollisionObject* object, int child_index);
    // Makes the body's Bullet objects ahead of its first time in a world (a pooled copy does, at load); they
    // stay with it for life.
    static void Prepare(Rigidbody& rb);
    static glm::vec3 PreStepVelocity(const Rigidbody& body);

    size_t BodyCount() const { return bodies_.size(); }
    size_t StandaloneCount() const { return standalone_.size(); }
    // Colliders of their own that each step checks; asleep static ones wait outside until something moves
    // them.
    size_t ScannedCount() const { return scan_.size(); }

    // Collision objects on layers that pair with nothing (kinematic bodies, colliders of their own) stay out
    // of Bullet's world, in a box tree that no pair search visits; scene queries search it besides Bullet's.
    struct InertVisitor {
        virtual void Visit(btCollisionObject& object, uint32_t layer_bit) = 0;

    protected:
        ~InertVisitor() = default;
    };
    // Every kept-out object whose box the segment crosses.
    void RayTestInert(const glm::vec3& from, const glm::vec3& to, InertVisitor& visitor);
    // Every kept-out object whose box overlaps the box.
    void BoxTestInert(const glm::vec3& lo, const glm::vec3& hi, InertVisitor& visitor);
    // Bullet's broadphase box test, proxy for proxy in its order, walking the trees on a kept stack: a deep
    // tree costs the query no heap.
    void BoxTestBroadphase(const glm::vec3& lo, const glm::vec3& hi, btBroadphaseAabbCallback& callback);
    // The box around everything queries can find, kept-out objects included; false while there is nothing.
    bool QueryBounds(glm::vec3& lo, glm::vec3& hi);
    size_t InertCount() const { return inert_count_; }

private:
    friend class Collider;
    friend class Rigidbody;
    struct Bullet;

    void Add(Collider& c);
    void Remove(Collider& c);
    void Drop(Collider& c);
    void Reattach(Collider& c);
    void RebuildShape(Collider& c);
    void Add(Rigidbody& rb);
    void Remove(Rigidbody& rb);
    void Readd(Rigidbody& rb);
    // Into riders_ (left to the caller to clear): the live colliders on the active object and below it.
    void LiveCollidersBelow(const GameObject& object);
    void TakeStandaloneRiders(Rigidbody& rb);
    void AddToBullet(Rigidbody& rb);
    void UpdateMass(Rigidbody& rb);

    void Attach(Collider& c, Rigidbody* rb);
    void Detach(Collider& c);
    void BuildShape(Collider& c, const glm::vec3& scale);
    Rigidbody* FindBody(const Collider& c) const;
    void Readd(Collider& c);
    void ExcludeChanged(Collider& c);
    // What a collider of its own pairs with: its layer's row less the layers it skips.
    uint32_t MaskOf(const Collider& c) const;
    void Wake(Collider& c);
    void Refresh(Rigidbody& rb);
    // Hands a kept-out body the pose Push recorded for it, if it has not had it yet.
    void SettlePose(Rigidbody& rb);
    // Objects on a layer that pairs with nothing never need the narrow phase.
    bool Inert(int layer) const { return matrix_[size_t(layer)] == 0; }
    bool Inert(const Rigidbody& rb) const;
    void KeepOut(btCollisionObject& object, btDbvtNode*& leaf, int layer);
    // Takes the object out of Bullet's world or out of the inert tree, wherever it is.
    void Leave(btCollisionObject& object, btDbvtNode*& leaf, int& moved_index);
    // Moves a kept-out object's leaf to its box; exact refits a shrunk shape too.
    void Track(btCollisionObject& object, btDbvtNode* leaf, bool exact);
    // A kept-out object moved: its leaf follows before the next query looks at the tree.
    void MarkMoved(btDbvtNode* leaf, int& moved_index);
    void RefitInert();
    void Place(Collider& c);
    void Place(Collider& c, const glm::vec3& position, const glm::quat& rotation);
    void RebuildCompound(Rigidbody& rb, bool rebuild_shapes);
    void ConfigureBody(Rigidbody& rb);
    void ApplySettings(Rigidbody& rb);
    bool CheckPose(const glm::vec3& position, const glm::quat& rotation, const Component& owner);
    void ReportBadPose(const Component& owner);
    void Push(bool refresh_boxes, bool apply_moves);
    void SyncPose(Rigidbody& rb, const Transform::Pose& now, bool refresh_boxes);
    void Pull();
    // A static collider that fell asleep leaves the per-step scan; its transform's watcher brings it back.
    void Scan(Collider& c);
    void Park(Collider& c);
    void Unscan(Collider& c);
    void TransformChanged(Transform& transform) override;

    std::unique_ptr<Bullet> bt_;
    ContactTracker contacts_;
    std::vector<Rigidbody*> bodies_;
    // The bodies whose pose the step may change (dynamic ones, kinematic ones sent by MovePosition), for Pull.
    std::vector<Rigidbody*> pull_;
    std::vector<Collider*> standalone_;
    std::vector<Collider*> scratch_;
    // The colliders on and under a body being added.
    std::vector<Collider*> riders_;
    // The colliders of their own that each step checks (all but the parked static ones), and the
    // transforms of parked ones that changed since the last step.
    std::vector<Collider*> scan_;
    std::vector<Ref<Transform>> woken_;
    // Kept-out objects moved since the last query, each with where it keeps its place in this list.
    struct Moved {
        btDbvtNode* leaf;
        int* index;
    };
    std::vector<Moved> inert_moved_;
    std::array<uint32_t, 32> matrix_;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    int next_body_id_ = 0;
    size_t inert_count_ = 0;
    // LayerChangeCount() when Push last read the layers.
    uint64_t layer_changes_seen_ = 0;
    bool bad_pose_reported_ = false;
};

}  // namespace vantrel
