#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <glm/common.hpp>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <LinearMath/btAabbUtil2.h>
#include <btBulletDynamicsCommon.h>

#include "platform/base/Log.h"
#include "platform/physics/BulletAllocator.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PairMemo.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/LayerChanges.h"

namespace vantrel {

namespace {

// What a collision object's user pointer names (user index) and which body it moves with (user index 2).
constexpr int ColliderKind = 0;
constexpr int BodyKind = 1;
constexpr int NoBody = -1;

constexpr int Fixed = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT;
// A collider of its own that code has not moved for this many steps goes to sleep: Bullet then neither
// refreshes its box nor shuffles it in the broadphase, and its pairs are tested only against awake partners.
constexpr int StepsBeforeSleep = 10;
// Leaves in the inert tree reach this far past their object's box, so that a walking crowd refits a leaf
// only every few steps. Queries measure the real shapes, so a fat leaf costs only a candidate more.
constexpr float InertMargin = 0.3f;

int Group(int layer) {
    return int(1u << unsigned(layer));
}

btDbvtVolume BoxOf(const btCollisionObject& o) {
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    return btDbvtVolume::FromMM(lo, hi);
}

// A pose's ten floats as three vectors: position and rotation.x, rotation.yzw and scale.x, scale.yz. The
// checks mean what the scalar ones do (AllFinite, and glm's != on each part).
struct PoseLanes {
    static_assert(sizeof(Transform::Pose) == 10 * sizeof(float) && offsetof(Transform::Pose, rotation) == 12 &&
                  offsetof(Transform::Pose, scale) == 28);
    explicit PoseLanes(const Transform::Pose& pose) {
        const char* bytes = reinterpret_cast<const char*>(&pose);
        std::memcpy(&a, bytes, sizeof a);
        std::memcpy(&b, bytes + sizeof a, sizeof b);
#if defined(__SSE2__)
        c = Lanes4(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + sizeof a + sizeof b))));
#else
        std::memcpy(&c, bytes + sizeof a + sizeof b, 2 * sizeof(float));
#endif
    }
    bool PlaceDiffers(const PoseLanes& o) const { return (LaneBits(a != o.a) | (LaneBits(b != o.b) & 7u)) != 0; }
    bool ScaleDiffers(const PoseLanes& o) const { return ((LaneBits(b != o.b) & 8u) | LaneBits(c != o.c)) != 0; }
    bool PlaceFinite() const { return (LaneBits(a - a != Lanes4{}) | (LaneBits(b - b != Lanes4{}) & 7u)) == 0; }

    Lanes4 a, b, c{};
};

btTransform Offset(const glm::vec3& offset) {
    return btTransform(btQuaternion::getIdentity(), ToBt(offset));
}

// The layer matrix (group against mask, both ways), then the pairing rule in PhysicsWorld.h.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const int body_a = a->getUserIndex2(), body_b = b->getUserIndex2();
        if (body_a != NoBody && body_a == body_b) return false;
        const int fa = a->getCollisionFlags(), fb = b->getCollisionFlags();
        if (!(fa & Fixed) || !(fb & Fixed)) return true;
        return ((fa | fb) & btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
               (body_a != NoBody || body_b != NoBody);
    }
};

// Into the order of the world's array, where each object has a place of its own, so any sort gives this one
// order. The places are read once each and sorted as plain numbers, with where each object stood beside them.
class WorldOrder {
public:
    WorldOrder() {
        // Room for a busy scene's moving bodies before the first step.
        keys_.reserve(256);
        objects_.reserve(256);
    }
    void Sort(btAlignedObjectArray<btCollisionObject*>& objects) {
        const int count = objects.size();
        keys_.resize(0);
        objects_.resize(0);
        for (int i = 0; i < count; ++i) {
            keys_.push_back(uint64_t(uint32_t(objects[i]->getWorldArrayIndex())) << 32 | uint32_t(i));
            objects_.push_back(objects[i]);
        }
        std::sort(keys_.begin(), keys_.end());
        for (int i = 0; i < count; ++i) objects[i] = objects_[size_t(uint32_t(keys_[size_t(i)]))];
    }

private:
    std::vector<uint64_t> keys_;
    std::vector<btCollisionObject*> objects_;
};

// Bullet's island bookkeeping walks every collision object twice a step, to number the bodies the solver
// moves and to mark all others as in no island. Ours are all rigid bodies, and the others keep their marks
// from one step to the next, so after a full walk (whenever an object joins or leaves) only the rigid bodies
// are walked: the same numbers, in the same order, as Bullet's walk gives.
class IslandManager : public btSimulationIslandManager {
public:
    explicit IslandManager(const btAlignedObjectArray<btRigidBody*>& bodies) : bodies_(bodies) {
        // Room for a busy scene's moving bodies before the first step.
        moving_.reserve(256);
    }
    void Changed() { full_ = true; }
    // Off: every step takes Bullet's full walk.
    void SetShort(bool on) {
        short_ = on;
        full_ = true;
    }

    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override {
        if (full_ || !short_) {
            btSimulationIslandManager::updateActivationState(world, dispatcher);
            return;
        }
        // The moving bodies in the order of the world's array, as Bullet numbers them.
        moving_.resize(0);
        for (int i = 0; i < bodies_.size(); ++i) {
            btRigidBody* body = bodies_[i];
            body->setCompanionId(-1);
            body->setHitFraction(btScalar(1));
            if (!body->isStaticOrKinematicObject()) moving_.push_back(body);
        }
        order_.Sort(moving_);
        for (int i = 0; i < moving_.size(); ++i) moving_[i]->setIslandTag(i);
        initUnionFind(moving_.size());
        findUnions(dispatcher, world);
    }

    void storeIslandActivationState(btCollisionWorld* world) override {
        if (full_ || !short_) {
            btSimulationIslandManager::storeIslandActivationState(world);
            full_ = false;
            return;
        }
        for (int i = 0; i < bodies_.size(); ++i)
            if (btRigidBody* body = bodies_[i]; body->isStaticOrKinematicObject()) {
                body->setIslandTag(-1);
                body->setCompanionId(-2);
            }
        for (int i = 0; i < moving_.size(); ++i) {
            btCollisionObject* body = moving_[i];
            body->setIslandTag(getUnionFind().find(i));
            getUnionFind().getElement(i).m_sz = body->getWorldArrayIndex();
            body->setCompanionId(-1);
        }
    }

private:
    const btAlignedObjectArray<btRigidBody*>& bodies_;
    btAlignedObjectArray<btCollisionObject*> moving_;
    WorldOrder order_;
    bool full_ = true;
    bool short_ = true;
};

// Bullet's own pass walks every collision object for the awake kinematic bodies, in case one changed kind after
// it joined; ours change kind only by leaving and joining again, so its list of moving bodies holds them all,
// and a crowd of static or inert objects is not walked each step.
struct DynamicsWorld : btDiscreteDynamicsWorld {
    DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), islands(m_nonStaticRigidBodies) {
        if (m_ownsIslandManager) {
            m_islandManager->~btSimulationIslandManager();
            btAlignedFree(m_islandManager);
        }
        m_islandManager = &islands;
        m_ownsIslandManager = false;
        awake.reserve(256);
        order.reserve(256);
    }

    void saveKinematicState(btScalar dt) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
                body->saveKinematicState(dt);
        }
    }

    // Bullet refreshes the box of every awake object, walking all of them in the world's order. Only rigid
    // bodies and the colliders the step still watches (`awake`, filled before each step) can be awake: the
    // parked ones were put to sleep and wake only through the world. Their boxes are refreshed in the same
    // order, so pairs are found in the same order.
    void updateAabbs() override {
        if (m_forceUpdateAllAabbs || !awake_known || !short_walks) {
            btDiscreteDynamicsWorld::updateAabbs();
            return;
        }
        order.resize(0);
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
            if (m_nonStaticRigidBodies[i]->isActive()) order.push_back(m_nonStaticRigidBodies[i]);
        for (int i = 0; i < awake.size(); ++i)
            if (awake[i]->isActive()) order.push_back(awake[i]);
        sorter.Sort(order);
        for (int i = 0; i < order.size(); ++i) updateSingleAabb(order[i]);
        awake_known = false;
    }

    // Any object joining or leaving renumbers the world's array: the islands take a full walk again.
    void addCollisionObject(btCollisionObject* object, int group, int mask) override {
        islands.Changed();
        btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    }
    void removeCollisionObject(btCollisionObject* object) override {
        islands.Changed();
        btDiscreteDynamicsWorld::removeCollisionObject(object);
    }
    void addRigidBody(btRigidBody* body) override {
        islands.Changed();
        btDiscreteDynamicsWorld::addRigidBody(body);
    }
    void addRigidBody(btRigidBody* body, int group, int mask) override {
        islands.Changed();
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    }
    void removeRigidBody(btRigidBody* body) override {
        islands.Changed();
        btDiscreteDynamicsWorld::removeRigidBody(body);
    }

    IslandManager islands;
    // The standalone colliders in the world that may be awake, for the next step's box refresh.
    btAlignedObjectArray<btCollisionObject*> awake;
    bool awake_known = false;
    bool short_walks = true;
    btAlignedObjectArray<btCollisionObject*> order;
    WorldOrder sorter;
};

// Bullet's broadphase, walking its trees here for rays and sweeps rather than in the library: the moving set's
// tree, then the resting set's, depth first and a node's second child first, each node tried by Bullet's own
// ray-box test, so every ray meets the same objects in the same order. The walk tries a node's children
// before it stacks them, and a bare ray (no cast shape's box around it) skips subtracting a box of zeros,
// which leaves every bound as it is.
class Broadphase : public btDbvtBroadphase {
public:
    Broadphase() { stack_.reserve(256); }

    void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                 const btVector3& aabb_min, const btVector3& aabb_max) override {
        const btVector3 zero(0, 0, 0);
        if (aabb_min == zero && aabb_max == zero) {
            if (Upright(from, to, callback)) {
                for (btDbvt& set : m_sets) WalkColumn(set.m_root, from, to, callback);
                return;
            }
            for (btDbvt& set : m_sets) Walk<false>(set.m_root, from, callback, aabb_min, aabb_max);
        } else {
            for (btDbvt& set : m_sets) Walk<true>(set.m_root, from, callback, aabb_min, aabb_max);
        }
    }

private:
    template <bool Box>
    static bool Crosses(const btDbvtNode* node, const btVector3& from, const btBroadphaseRayCallback& callback,
                        const btVector3& aabb_min, const btVector3& aabb_max) {
        btVector3 bounds[2];
        if constexpr (Box) {
            bounds[0] = node->volume.Mins() - aabb_max;
            bounds[1] = node->volume.Maxs() - aabb_min;
        } else {
            bounds[0] = node->volume.Mins();
            bounds[1] = node->volume.Maxs();
        }
        btScalar tmin = 1;
        return btRayAabb2(from, callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin, 0,
                          callback.m_lambda_max);
    }

    // Goes down a tree as Bullet's walk does (a node's second child first): `descend` says whether a node is
    // worth going into, and `reach` takes each leaf it passes.
    template <class Descend, class Reach>
    void WalkTree(const btDbvtNode* root, const Descend& descend, const Reach& reach) {
        if (!root || !descend(root)) return;
        stack_.clear();
        stack_.push_back(root);
        while (!stack_.empty()) {
            const btDbvtNode* node = stack_.back();
            stack_.pop_back();
            if (node->isleaf()) {
                reach(node);
                continue;
            }
            // Stacked first, taken last.
            for (const btDbvtNode* child : node->childs)
                if (descend(child)) stack_.push_back(child);
        }
    }

    template <bool Box>
    void Walk(const btDbvtNode* root, const btVector3& from, btBroadphaseRayCallback& callback,
              const btVector3& aabb_min, const btVector3& aabb_max) {
        WalkTree(
            root,
            [&](const btDbvtNode* node) { return Crosses<Box>(node, from, callback, aabb_min, aabb_max); },
            [&](const btDbvtNode* leaf) { callback.process(static_cast<btBroadphaseProxy*>(leaf->data)); });
    }

    // A ray straight up or down (the ground rays, most of them), its ends finite.
    static bool Upright(const btVector3& from, const btVector3& to, const btBroadphaseRayCallback& callback) {
        return callback.m_rayDirectionInverse[0] == btScalar(BT_LARGE_FLOAT) &&
               callback.m_rayDirectionInverse[2] == btScalar(BT_LARGE_FLOAT) && std::isfinite(from.length2()) &&
               std::isfinite(to.length2()) && callback.m_lambda_max <= btScalar(1e8);
    }

    // The same walk for an upright ray, with a cheaper test on the way down: whether the box, grown by a
    // centimetre, holds the ray's column and overlaps its height. That passes every box Bullet's test
    // passes (a box it passes holds the column to the last bit and meets the ray's span but for rounding of
    // micrometres), so it reaches every object Bullet's walk reaches, in the same order; each object it
    // reaches is then tried by Bullet's own test before the ray meets it.
    void WalkColumn(const btDbvtNode* root, const btVector3& from, const btVector3& to,
                    btBroadphaseRayCallback& callback) {
        const btScalar x = from.x(), z = from.z();
        const btScalar grow =
            btScalar(0.01) + btScalar(1e-5) * (btFabs(x) + btFabs(z) + btFabs(from.y()) + btFabs(to.y()));
        const btScalar low = btMin(from.y(), to.y()) - grow, high = btMax(from.y(), to.y()) + grow;
        const auto holds = [&](const btDbvtNode* node) {
            const btVector3& lo = node->volume.Mins();
            const btVector3& hi = node->volume.Maxs();
            return lo.x() <= x + grow && hi.x() >= x - grow && lo.z() <= z + grow && hi.z() >= z - grow &&
                   lo.y() <= high && hi.y() >= low;
        };
        const btVector3 zero(0, 0, 0);
        WalkTree(root, holds, [&](const btDbvtNode* leaf) {
            if (Crosses<false>(leaf, from, callback, zero, zero))
                callback.process(static_cast<btBroadphaseProxy*>(leaf->data));
        });
    }

    std::vector<const btDbvtNode*> stack_;
};

// Bullet's solver keeps its working arrays from one solve to the next and grows them to each new peak, on
// the heap (they are beyond the free lists' sizes). Room for a busy scene's peak is taken once the scene is
// built, so play does not grow them; the arrays are resized on every solve, so their room changes nothing
// the solver computes.
class Solver : public btSequentialImpulseConstraintSolver {
public:
    void Reserve(int bodies, int contacts) {
        m_tmpSolverBodyPool.reserve(bodies);
        m_tmpSolverContactConstraintPool.reserve(contacts);
        m_orderTmpConstraintPool.reserve(contacts);
        // One friction row a contact point in the solver's default mode.
        m_tmpSolverContactFrictionConstraintPool.reserve(contacts);
        m_orderFrictionConstraintPool.reserve(contacts);
    }
};

}  // namespace

struct PhysicsWorld::Bullet {
    btDefaultCollisionConfiguration config;
    PairMemoDispatcher dispatcher{&config};
    Broadphase broadphase;
    Solver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    // The objects that pair with nothing, kept out of the broadphase, and the stack rays walk it with.
    btDbvt inert;
    btAlignedObjectArray<const btDbvtNode*> stack;
};

PhysicsWorld::PhysicsWorld() : bt_((BulletAllocator::Install(), std::make_unique<Bullet>())) {
    // How far a box may drift inside its broadphase leaf before the tree is updated (and searched for new
    // pairs). Bullet's 5 cm means a walking crowd rebuilds leaves nearly every step; half a metre makes the
    // crowd about three times cheaper, at the price of a few more candidate pairs for the narrow phase.
    gDbvtMargin = 0.5f;
    // Leaves of moving boxes also reach ahead along their last motion, by this many half sizes: a crowd on
    // the move updates (and searches) the tree several times less often again.
    bt_->broadphase.setVelocityPrediction(4);
    matrix_.fill(~0u);
    bt_->world.setGravity(ToBt(gravity_));
    // Bullet refreshes the boxes of awake objects only; asleep ones (static colliders, bodies at rest, bodies
    // that pair with nothing) keep theirs until code moves them.
    bt_->world.setForceUpdateAllAabbs(false);
    bt_->world.getPairCache()->setOverlapFilterCallback(&bt_->filter);
    // Room for the walk of a deep tree, so the first query in play allocates nothing.
    bt_->stack.reserve(256);
    // The solver takes its pool of solver bodies on its first run; let that be now, not the first step.
    bt_->solver.solveGroup(nullptr, 0, nullptr, 0, nullptr, 0, bt_->world.getSolverInfo(), nullptr,
                           &bt_->dispatcher);
}

PhysicsWorld::~PhysicsWorld() {
    // Components outlive the world (tests, shutdown): they keep their Bullet objects and forget the world.
    contacts_.Clear();
    auto forget = [](Collider& c) {
        c.world_ = nullptr;
        c.rigidbody_ = nullptr;
        c.next_rider_ = nullptr;
        c.attached_ = false;
        c.in_compound_ = false;
        c.index_ = -1;
        c.scan_index_ = -1;
    };
    for (Collider* c : standalone_) {
        // A transform outlives its world: it must not call this one again.
        if (c->transform_->watcher() == this) c->transform_->SetWatcher(nullptr);
        Leave(*c->object_, c->inert_leaf_, c->inert_moved_);
        forget(*c);
    }
    for (Rigidbody* rb : bodies_) {
        Leave(*rb->body_, rb->inert_leaf_, rb->inert_moved_);
        for (Collider* c : rb->shape_colliders_) forget(*c);
        rb->shape_colliders_.clear();
        while (rb->compound_->getNumChildShapes() > 0)
            rb->compound_->removeChildShapeByIndex(rb->compound_->getNumChildShapes() - 1);
        rb->world_ = nullptr;
        rb->index_ = -1;
        rb->first_rider_ = nullptr;
    }
}

PhysicsWorld& PhysicsWorld::Get() {
    return Engine::CurrentSystem<PhysicsWorld>();
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet() {
    return bt_->world;
}

void PhysicsWorld::SetPairMemo(bool on) {
    bt_->dispatcher.SetEnabled(on);
}

void PhysicsWorld::SetShortWalks(bool on) {
    bt_->world.short_walks = on;
    bt_->world.islands.SetShort(on);
}

uint64_t PhysicsWorld::PairsReplayed() const {
    return bt_->dispatcher.replayed();
}

void PhysicsWorld::BeginFrame(float) {
    contacts_.SetUnloadingScene(nullptr);
}
void PhysicsWorld::EndFrame() {
    contacts_.SetUnloadingScene(nullptr);
}
void PhysicsWorld::SceneUnloading(Scene& scene) {
    contacts_.SetUnloadingScene(&scene);
}
void PhysicsWorld::SceneLoaded(Scene&) {
    // The scene's colliders are in: room for play to grow into is taken now, not in some later frame.
    BulletAllocator::Reserve();
    contacts_.Reserve();
    // Bodies that join later (pooled creatures handed out) and a crowd's contacts: a few times the survival
    // session's peaks (20 bodies, 64 contact points in one solve). A crowd of thousands grows past this.
    bt_->solver.Reserve(int(std::min<size_t>(2 * bodies_.size() + 64, 512)), 256);
}

void PhysicsWorld::FixedStep(float dt) {
    Push(false, true);
    // Exactly one step of the engine's physics step: the engine does the accumulating. With nothing in
    // Bullet's world (everything kept out as inert) its step would only walk empty lists.
    if (bt_->world.getNumCollisionObjects() > 0) {
        // Standalone colliders outside the scan are parked, asleep: only these can need a fresh box.
        DynamicsWorld& world = bt_->world;
        world.awake.resize(0);
        for (Collider* c : scan_)
            if (c->object_->getBroadphaseHandle()) world.awake.push_back(c->object_.get());
        world.awake_known = true;
        world.stepSimulation(dt, 0, dt);
        world.awake_known = false;
    }
    bt_->dispatcher.EndStep();
    Pull();
    contacts_.Collect(*bt_->world.getDispatcher());
    contacts_.Dispatch();
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    if (!AllFinite(gravity)) {
        Log::Error("Physics: ignoring a non-finite gravity");
        return;
    }
    gravity_ = gravity;
    bt_->world.setGravity(ToBt(gravity));
    // Bullet hands new gravity to awake bodies only; sleeping ones must feel it too.
    for (Rigidbody* rb : bodies_) {
        ApplySettings(*rb);
        if (rb->dynamic()) rb->body_->activate(true);
    }
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error(Str("Physics: layers ", a, " and ", b, " must lie in 0..31"));
        return;
    }
    const std::array<uint32_t, 32> before = matrix_;
    const uint32_t bit_a = 1u << unsigned(a), bit_b = 1u << unsigned(b);
    matrix_[size_t(a)] = collide ? matrix_[size_t(a)] | bit_b : matrix_[size_t(a)] & ~bit_b;
    matrix_[size_t(b)] = collide ? matrix_[size_t(b)] | bit_a : matrix_[size_t(b)] & ~bit_a;
    if (matrix_ == before) return;
    // Adding again finds the pairs the new rows allow and drops those they forbid.
    for (Rigidbody* rb : bodies_)
        if (rb->layer_ == a || rb->layer_ == b) Readd(*rb);
    for (Collider* c : standalone_)
        if (c->layer_ == a || c->layer_ == b) Readd(*c);
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int child_index) {
    if (!object) return nullptr;
    if (object->getUserIndex() != BodyKind) return static_cast<Collider*>(object->getUserPointer());
    const auto& children = static_cast<const Rigidbody*>(object->getUserPointer())->shape_colliders_;
    if (children.empty()) return nullptr;
    return child_index >= 0 && size_t(child_index) < children.size() ? children[size_t(child_index)]
                                                                     : children[0];
}

glm::vec3 PhysicsWorld::PreStepVelocity(const Rigidbody& body) {
    return body.pre_step_velocity_;
}

void PhysicsWorld::Add(Collider& c) {
    // Never reset, so that colliders of every world and scene stay apart; a pooled one keeps its own.
    static uint32_t last_serial = 0;
    if (c.serial_ == 0) c.serial_ = ++last_serial;
    c.world_ = this;
    c.transform_ = &c.transform();
    Attach(c, FindBody(c));
}

void PhysicsWorld::Remove(Collider& c) {
    Detach(c);
    c.world_ = nullptr;
    // Last: the exits run game code, which may even switch this collider on again.
    contacts_.Forget(c);
}

void PhysicsWorld::Drop(Collider& c) {
    Detach(c);
    c.world_ = nullptr;
    contacts_.Drop(c);
}

void PhysicsWorld::Reattach(Collider& c) {
    // Pairs are kept by collider, so changing how a collider is carried sends no exit or enter by itself.
    Detach(c);
    Attach(c, FindBody(c));
}

void PhysicsWorld::RebuildShape(Collider& c) {
    if (!c.attached_) return;
    if (c.in_compound_) {
        RebuildCompound(*c.rigidbody_, false);
        return;
    }
    std::unique_ptr<btCollisionShape> old = std::move(c.shape_);
    BuildShape(c, c.transform_->lossyScale());
    btCollisionObject& o = *c.object_;
    o.setCollisionShape(c.shape_.get());
    Place(c);
    if (c.inert_leaf_) {
        Track(o, c.inert_leaf_, true);
    } else {
        bt_->dispatcher.Forget();
        bt_->world.getPairCache()->cleanProxyFromPairs(o.getBroadphaseHandle(), bt_->world.getDispatcher());
        bt_->world.updateSingleAabb(&o);
    }
    Wake(c);
}

void PhysicsWorld::Prepare(Rigidbody& rb) {
    if (rb.body_) return;
    // No motion state: Bullet would read a kinematic body's pose from it and undo our teleports.
    rb.compound_ = std::make_unique<btCompoundShape>(false);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, rb.compound_.get());
    rb.body_ = std::make_unique<btRigidBody>(info);
    rb.body_->setUserPointer(&rb);
    rb.body_->setUserIndex(BodyKind);
    // Its own object's solid colliders join its compound shape.
    size_t colliders = 0;
    for (const auto& component : rb.gameObject().components())
        colliders += dynamic_cast<const Collider*>(component.get()) != nullptr;
    rb.shape_colliders_.reserve(colliders);
}

void PhysicsWorld::Add(Rigidbody& rb) {
    rb.world_ = this;
    rb.transform_ = &rb.transform();
    rb.id_ = next_body_id_;
    next_body_id_ = next_body_id_ == 0x7fffffff ? 0 : next_body_id_ + 1;
    rb.layer_ = rb.gameObject().layer();
    rb.synced_.scale = rb.transform_->lossyScale();
    Prepare(rb);
    btRigidBody& b = *rb.body_;
    b.setUserIndex2(rb.id_);
    rb.synced_.position = rb.transform_->position();
    rb.synced_.rotation = rb.transform_->rotation();
    const btTransform pose = ToBt(rb.synced_.position, rb.synced_.rotation);
    b.setWorldTransform(pose);
    b.setInterpolationWorldTransform(pose);
    rb.pose_pending_ = false;
    b.clearForces();
    ConfigureBody(rb);
    AddToBullet(rb);
    // After adding: addRigidBody resets a body's gravity to the world's.
    ApplySettings(rb);
    if (rb.dynamic()) {
        b.setLinearVelocity(ToBt(rb.pending_velocity_));
        b.setAngularVelocity(ToBt(rb.pending_angular_velocity_));
    }
    rb.index_ = int(bodies_.size());
    bodies_.push_back(&rb);
    rb.synced_version_ = rb.transform_->version();
    rb.step_.move_position_pending = rb.step_.move_rotation_pending = rb.step_.moved = false;
    // Colliders already live on this object or below now ride on it.
    // Into a kept list: a pooled object switched on again (a fireball cast once more) takes no heap here.
    riders_.clear();
    LiveCollidersBelow(rb.gameObject());
    for (Collider* c : riders_)
        if (c->world_ == this && c->rigidbody_ != &rb && FindBody(*c) == &rb) {
            Detach(*c);
            Attach(*c, &rb);
        }
    riders_.clear();
}

void PhysicsWorld::Remove(Rigidbody& rb) {
    rb.world_ = nullptr;
    scratch_.assign(rb.shape_colliders_.begin(), rb.shape_colliders_.end());
    TakeStandaloneRiders(rb);
    for (Collider* c : scratch_) Detach(*c);
    Leave(*rb.body_, rb.inert_leaf_, rb.inert_moved_);
    std::erase(pull_, &rb);
    Rigidbody* last = bodies_.back();
    bodies_[size_t(rb.index_)] = last;
    last->index_ = rb.index_;
    bodies_.pop_back();
    rb.index_ = -1;
    rb.pending_velocity_ = rb.pending_angular_velocity_ = glm::vec3(0.0f);
    // Its colliders stay: static now, or carried by a body further up.
    for (Collider* c : scratch_) Attach(*c, FindBody(*c));
    scratch_.clear();
}

void PhysicsWorld::LiveCollidersBelow(const GameObject& object) {
    // In GetComponentsInChildren's order. A collider joins a world only once it is live and leaves it
    // before it stops being live, so a component that is not live needs no type test: a pool's creature
    // switched on has none live yet below its body.
    if (!object.activeInHierarchy()) return;
    for (const auto& component : object.components())
        if (component->live())
            if (auto* c = dynamic_cast<Collider*>(component.get())) riders_.push_back(c);
    for (const auto& child : object.children()) LiveCollidersBelow(*child);
}

void PhysicsWorld::TakeStandaloneRiders(Rigidbody& rb) {
    // From the body's own list rather than a walk of every standalone collider of the scene, most of them
    // cold in memory; in the standalone list's order, as that walk would take them.
    const size_t from = scratch_.size();
    for (Collider* c = rb.first_rider_; c; c = c->next_rider_) scratch_.push_back(c);
    std::sort(scratch_.begin() + std::ptrdiff_t(from), scratch_.end(),
              [](const Collider* a, const Collider* b) { return a->index_ < b->index_; });
}

void PhysicsWorld::Readd(Rigidbody& rb) {
    SettlePose(rb);
    Leave(*rb.body_, rb.inert_leaf_, rb.inert_moved_);
    ConfigureBody(rb);
    AddToBullet(rb);
    ApplySettings(rb);
}

void PhysicsWorld::AddToBullet(Rigidbody& rb) {
    btRigidBody& b = *rb.body_;
    const int group = Group(rb.layer_), mask = int(matrix_[size_t(rb.layer_)]);
    // A kinematic body that pairs with nothing needs no velocity, integration, sleep bookkeeping or pair
    // search: it waits in the inert tree, where rays and overlaps find it, until it can pair again.
    if (Inert(rb)) {
        KeepOut(b, rb.inert_leaf_, rb.layer_);
        return;
    }
    // A kept-out body's interpolation pose is not kept up; from a stale one Bullet would derive a sweep.
    b.setInterpolationWorldTransform(b.getWorldTransform());
    bt_->world.addRigidBody(&b, group, mask);
}

void PhysicsWorld::Readd(Collider& c) {
    btCollisionObject& o = *c.object_;
    Leave(o, c.inert_leaf_, c.inert_moved_);
    if (Inert(c.layer_))
        KeepOut(o, c.inert_leaf_, c.layer_);
    else
        bt_->world.addCollisionObject(&o, Group(c.layer_), int(MaskOf(c)));
    Wake(c);
}

void PhysicsWorld::ExcludeChanged(Collider& c) {
    // A body's compound pairs by the body's layer alone.
    if (c.attached_ && !c.in_compound_) Readd(c);
}

uint32_t PhysicsWorld::MaskOf(const Collider& c) const {
    return matrix_[size_t(c.layer_)] & ~uint32_t(c.exclude_layers_);
}

void PhysicsWorld::KeepOut(btCollisionObject& object, btDbvtNode*& leaf, int layer) {
    btDbvtVolume box = BoxOf(object);
    box.Expand(btVector3(InertMargin, InertMargin, InertMargin));
    leaf = bt_->inert.insert(box, &object);
    object.setUserIndex3(Group(layer));
    ++inert_count_;
    // Room for every kept-out object to move in one step, so a crowd on the move never grows the list.
    if (inert_moved_.capacity() < inert_count_)
        inert_moved_.reserve(std::max(inert_count_, 2 * inert_moved_.capacity()));
}

void PhysicsWorld::Leave(btCollisionObject& object, btDbvtNode*& leaf, int& moved_index) {
    if (leaf) {
        if (moved_index >= 0) {
            const Moved last = inert_moved_.back();
            inert_moved_[size_t(moved_index)] = last;
            *last.index = moved_index;
            inert_moved_.pop_back();
            moved_index = -1;
        }
        bt_->inert.remove(leaf);
        leaf = nullptr;
        --inert_count_;
    } else if (object.getBroadphaseHandle()) {
        // Bullet's removal takes collision objects and rigid bodies alike.
        bt_->world.removeCollisionObject(&object);
    }
}

void PhysicsWorld::SettlePose(Rigidbody& rb) {
    if (!rb.pose_pending_) return;
    rb.pose_pending_ = false;
    rb.body_->setWorldTransform(ToBt(rb.synced_.position, rb.synced_.rotation));
}

void PhysicsWorld::Track(btCollisionObject& object, btDbvtNode* leaf, bool exact) {
    if (object.getUserIndex() == BodyKind) SettlePose(*static_cast<Rigidbody*>(object.getUserPointer()));
    btDbvtVolume box = BoxOf(object);
    if (exact) {
        box.Expand(btVector3(InertMargin, InertMargin, InertMargin));
        bt_->inert.update(leaf, box);
    } else {
        bt_->inert.update(leaf, box, InertMargin);
    }
}

void PhysicsWorld::MarkMoved(btDbvtNode* leaf, int& moved_index) {
    if (moved_index >= 0) return;
    moved_index = int(inert_moved_.size());
    inert_moved_.push_back({leaf, &moved_index});
}

void PhysicsWorld::RefitInert() {
    // A crowd that moves every step refits its leaves once per query rather than once per step.
    if (inert_moved_.empty()) return;
    for (const Moved& m : inert_moved_) {
        Track(*static_cast<btCollisionObject*>(m.leaf->data), m.leaf, false);
        *m.index = -1;
    }
    inert_moved_.clear();
    bt_->inert.optimizeIncremental(1);
}

namespace {

// Hands the tree's leaves to a query as the collision objects they hold.
struct LeafVisitor : btDbvt::ICollide {
    explicit LeafVisitor(PhysicsWorld::InertVisitor& visitor) : visitor(visitor) {}
    void Process(const btDbvtNode* leaf) override {
        auto* object = static_cast<btCollisionObject*>(leaf->data);
        visitor.Visit(*object, uint32_t(object->getUserIndex3()));
    }
    PhysicsWorld::InertVisitor& visitor;
};

}  // namespace

void PhysicsWorld::RayTestInert(const glm::vec3& from, const glm::vec3& to, InertVisitor& visitor) {
    RefitInert();
    if (!bt_->inert.m_root) return;
    // As Bullet's broadphase walks its own trees.
    const btVector3 a = ToBt(from), b = ToBt(to);
    btVector3 dir = b - a;
    if (dir.length2() <= 0) return;
    dir.normalize();
    btVector3 inv;
    for (int i = 0; i < 3; ++i) inv[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
    unsigned signs[3] = {inv[0] < 0, inv[1] < 0, inv[2] < 0};
    const btScalar lambda_max = dir.dot(b - a);
    const btVector3 zero(0, 0, 0);
    LeafVisitor leaves(visitor);
    bt_->inert.rayTestInternal(bt_->inert.m_root, a, b, inv, signs, lambda_max, zero, zero, bt_->stack,
                               leaves);
}

void PhysicsWorld::BoxTestInert(const glm::vec3& lo, const glm::vec3& hi, InertVisitor& visitor) {
    RefitInert();
    if (!bt_->inert.m_root) return;
    LeafVisitor leaves(visitor);
    bt_->inert.collideTVNoStackAlloc(bt_->inert.m_root, btDbvtVolume::FromMM(ToBt(lo), ToBt(hi)), bt_->stack,
                                     leaves);
}

void PhysicsWorld::BoxTestBroadphase(const glm::vec3& lo, const glm::vec3& hi, btBroadphaseAabbCallback& callback) {
    // As btDbvtBroadphase::aabbTest: the moving set, then the resting one.
    struct Tester : btDbvt::ICollide {
        explicit Tester(btBroadphaseAabbCallback& callback) : callback(callback) {}
        void Process(const btDbvtNode* leaf) override {
            callback.process(static_cast<btBroadphaseProxy*>(leaf->data));
        }
        btBroadphaseAabbCallback& callback;
    } tester(callback);
    const btDbvtVolume box = btDbvtVolume::FromMM(ToBt(lo), ToBt(hi));
    for (btDbvt& set : bt_->broadphase.m_sets) set.collideTVNoStackAlloc(set.m_root, box, bt_->stack, tester);
}

bool PhysicsWorld::QueryBounds(glm::vec3& lo, glm::vec3& hi) {
    RefitInert();
    bool any = false;
    if (bt_->world.getNumCollisionObjects() > 0) {
        btVector3 a, b;
        bt_->world.getBroadphase()->getBroadphaseAabb(a, b);
        lo = ToGlm(a);
        hi = ToGlm(b);
        any = true;
    }
    if (const btDbvtNode* root = bt_->inert.m_root) {
        const glm::vec3 a = ToGlm(root->volume.Mins()), b = ToGlm(root->volume.Maxs());
        lo = any ? glm::min(lo, a) : a;
        hi = any ? glm::max(hi, b) : b;
        any = true;
    }
    return any;
}

void PhysicsWorld::Wake(Collider& c) {
    // Bullet tests a pair only while one side is awake: an object with fresh pairs must be, or pairs it
    // shares with sleeping bodies would look ended. One that pairs with nothing may sleep for good.
    const bool inert = Inert(c.layer_);
    c.idle_steps_ = inert ? StepsBeforeSleep : 0;
    c.object_->forceActivationState(inert ? ISLAND_SLEEPING : ACTIVE_TAG);
    if (c.scan_index_ < 0) Scan(c);
}

void PhysicsWorld::Scan(Collider& c) {
    c.scan_index_ = int(scan_.size());
    scan_.push_back(&c);
}

void PhysicsWorld::Park(Collider& c) {
    Unscan(c);
    c.transform_->SetWatcher(this);
}

void PhysicsWorld::Unscan(Collider& c) {
    if (c.scan_index_ >= 0) {
        Collider* last = scan_.back();
        scan_[size_t(c.scan_index_)] = last;
        last->scan_index_ = c.scan_index_;
        scan_.pop_back();
        c.scan_index_ = -1;
    }
    // The transform may still carry the watcher of a time it was parked, which must not outlive this world;
    // another parked collider of the object may still need it, though.
    for (const auto& component : c.gameObject().components())
        if (auto* other = dynamic_cast<Collider*>(component.get());
            other && other != &c && other->world_ == this && other->attached_ && !other->in_compound_ &&
            other->scan_index_ < 0)
            return;
    if (c.transform_->watcher() == this) c.transform_->SetWatcher(nullptr);
}

void PhysicsWorld::TransformChanged(Transform& transform) {
    // Room for every parked collider's transform was kept when it joined, so this takes no heap.
    woken_.emplace_back(&transform);
}

void PhysicsWorld::Refresh(Rigidbody& rb) {
    if (rb.inert_leaf_) {
        Track(*rb.body_, rb.inert_leaf_, true);
        return;
    }
    if (!rb.body_->isInWorld()) return;
    bt_->dispatcher.Forget();
    bt_->world.getPairCache()->cleanProxyFromPairs(rb.body_->getBroadphaseHandle(),
                                                   bt_->world.getDispatcher());
    bt_->world.updateSingleAabb(rb.body_.get());
    if (!Inert(rb)) rb.body_->activate(true);
}

bool PhysicsWorld::Inert(const Rigidbody& rb) const {
    return rb.step_.kinematic && Inert(rb.layer_);
}

void PhysicsWorld::UpdateMass(Rigidbody& rb) {
    if (rb.step_.kinematic) return;
    btVector3 inertia(0, 0, 0);
    if (rb.compound_->getNumChildShapes() > 0) rb.compound_->calculateLocalInertia(rb.mass_, inertia);
    rb.body_->setMassProps(rb.mass_, inertia);
    rb.body_->updateInertiaTensor();
}

void PhysicsWorld::ConfigureBody(Rigidbody& rb) {
    btRigidBody& b = *rb.body_;
    if (rb.step_.kinematic) {
        b.setMassProps(0, btVector3(0, 0, 0));
        // Zero mass marks a body static; a kinematic one is not, or it would pair like a static collider.
        b.setCollisionFlags((b.getCollisionFlags() & ~Fixed) | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.setLinearVelocity(btVector3(0, 0, 0));
        b.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        b.setCollisionFlags(b.getCollisionFlags() & ~Fixed);
        UpdateMass(rb);
    }
    // Every move wakes a kinematic body; Bullet lets it sleep once it has stood still for a while. A
    // kinematic body on a layer that pairs with nothing waits outside Bullet's world, in the inert tree.
    b.forceActivationState(Inert(rb) ? ISLAND_SLEEPING : ACTIVE_TAG);
    b.setDeactivationTime(0);
    b.updateInertiaTensor();
}

void PhysicsWorld::ApplySettings(Rigidbody& rb) {
    btRigidBody& b = *rb.body_;
    // Drag is an exponential rate; Bullet keeps (1 - damping) of the speed per second.
    b.setDamping(1 - std::exp(-rb.drag_), 1 - std::exp(-rb.angular_drag_));
    const RigidbodyConstraints& k = rb.constraints_;
    b.setLinearFactor(
        btVector3(k.freeze_position_x ? 0 : 1, k.freeze_position_y ? 0 : 1, k.freeze_position_z ? 0 : 1));
    b.setAngularFactor(
        btVector3(k.freeze_rotation_x ? 0 : 1, k.freeze_rotation_y ? 0 : 1, k.freeze_rotation_z ? 0 : 1));
    int flags = b.getFlags();
    // The gyroscopic term would spin a body about an axis it may not turn on.
    if (k.freeze_rotation_x || k.freeze_rotation_y || k.freeze_rotation_z)
        flags &= ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    else
        flags |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    const bool falls = rb.use_gravity_ && rb.dynamic();
    b.setFlags(falls ? flags & ~BT_DISABLE_WORLD_GRAVITY : flags | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(falls ? ToBt(gravity_) : btVector3(0, 0, 0));
    // Bullet's defaults put a body sliding slower than 0.8 m/s to sleep after two seconds.
    b.setSleepingThresholds(0.05f, 0.05f);
}

Rigidbody* PhysicsWorld::FindBody(const Collider& c) const {
    for (GameObject* o = &c.gameObject(); o; o = o->parent())
        if (Rigidbody* rb = o->GetComponent<Rigidbody>(); rb && rb->world_ == this) return rb;
    return nullptr;
}

void PhysicsWorld::BuildShape(Collider& c, const glm::vec3& scale) {
    glm::vec3 offset(0.0f);
    std::unique_ptr<btCollisionShape> shape = c.MakeShape(scale, offset);
    if (!shape) shape = std::make_unique<btEmptyShape>();
    c.shape_ = std::move(shape);
    c.offset_ = offset;
    c.shape_scale_ = scale;
    c.shape_dirty_ = false;
}

void PhysicsWorld::Attach(Collider& c, Rigidbody* rb) {
    const bool compound = rb && &rb->gameObject() == &c.gameObject() && !c.is_trigger_ && !c.StandsAlone();
    const glm::vec3 scale = compound ? rb->synced_.scale : c.transform_->lossyScale();
    if (!c.shape_ || c.shape_dirty_ || scale != c.shape_scale_) BuildShape(c, scale);
    c.rigidbody_ = rb;
    c.layer_ = c.gameObject().layer();
    c.synced_version_ = c.transform_->version();
    c.attached_ = true;
    if (compound) {
        c.in_compound_ = true;
        c.index_ = int(rb->shape_colliders_.size());
        rb->shape_colliders_.push_back(&c);
        rb->compound_->addChildShape(Offset(c.offset_), c.shape_.get());
        UpdateMass(*rb);
        Refresh(*rb);
        return;
    }
    if (!c.object_) {
        c.object_ = std::make_unique<btCollisionObject>();
        c.object_->setUserPointer(&c);
        c.object_->setUserIndex(ColliderKind);
    }
    btCollisionObject& o = *c.object_;
    o.setCollisionShape(c.shape_.get());
    o.setUserIndex2(rb ? rb->id_ : NoBody);
    int flags = o.getCollisionFlags() & ~(Fixed | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    flags |= rb ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.is_trigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    Place(c);
    if (Inert(c.layer_))
        KeepOut(o, c.inert_leaf_, c.layer_);
    else
        bt_->world.addCollisionObject(&o, Group(c.layer_), int(MaskOf(c)));
    c.index_ = int(standalone_.size());
    standalone_.push_back(&c);
    if (rb) {
        c.next_rider_ = rb->first_rider_;
        rb->first_rider_ = &c;
    }
    // The scan and the woken list never hold more than all the standalone colliders.
    if (scan_.capacity() < standalone_.capacity()) {
        scan_.reserve(standalone_.capacity());
        woken_.reserve(standalone_.capacity());
    }
    Wake(c);
}

void PhysicsWorld::Detach(Collider& c) {
    if (!c.attached_) return;
    if (c.in_compound_) {
        Rigidbody& rb = *c.rigidbody_;
        const int i = c.index_;
        // Bullet moves the last child into the freed slot; the list follows suit.
        rb.compound_->removeChildShapeByIndex(i);
        rb.compound_->recalculateLocalAabb();
        Collider* last = rb.shape_colliders_.back();
        rb.shape_colliders_[size_t(i)] = last;
        last->index_ = i;
        rb.shape_colliders_.pop_back();
        UpdateMass(rb);
        Refresh(rb);
    } else {
        Unscan(c);
        if (c.rigidbody_) {
            Collider** link = &c.rigidbody_->first_rider_;
            while (*link != &c) link = &(*link)->next_rider_;
            *link = c.next_rider_;
            c.next_rider_ = nullptr;
        }
        Leave(*c.object_, c.inert_leaf_, c.inert_moved_);
        Collider* last = standalone_.back();
        standalone_[size_t(c.index_)] = last;
        last->index_ = c.index_;
        standalone_.pop_back();
    }
    c.attached_ = false;
    c.in_compound_ = false;
    c.index_ = -1;
    c.rigidbody_ = nullptr;
}

void PhysicsWorld::RebuildCompound(Rigidbody& rb, bool rebuild_shapes) {
    btCompoundShape& compound = *rb.compound_;
    // Bullet must let go of the old shapes before they are replaced.
    while (compound.getNumChildShapes() > 0)
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    for (Collider* c : rb.shape_colliders_) {
        if (rebuild_shapes || c->shape_dirty_) BuildShape(*c, rb.synced_.scale);
        compound.addChildShape(Offset(c->offset_), c->shape_.get());
    }
    compound.recalculateLocalAabb();
    UpdateMass(rb);
    Refresh(rb);
}

void PhysicsWorld::Place(Collider& c) {
    Place(c, c.transform_->position(), c.transform_->rotation());
}

void PhysicsWorld::Place(Collider& c, const glm::vec3& position, const glm::quat& rotation) {
    const btTransform pose = ToBt(position + rotation * c.offset_, rotation);
    c.object_->setWorldTransform(pose);
    c.object_->setInterpolationWorldTransform(pose);
}

bool PhysicsWorld::CheckPose(const glm::vec3& position, const glm::quat& rotation, const Component& owner) {
    if (AllFinite(position, rotation)) [[likely]]
        return true;
    ReportBadPose(owner);
    return false;
}

void PhysicsWorld::ReportBadPose(const Component& owner) {
    if (!bad_pose_reported_) {
        bad_pose_reported_ = true;
        Log::Error(Str("Physics: ", owner.gameObject().Path(), " has a non-finite pose; its body stays put"));
    }
}

// The body takes a pose its transform reports, if it differs from the one they last agreed on.
[[gnu::always_inline]] inline void PhysicsWorld::SyncPose(Rigidbody& rb, const Transform::Pose& now,
                                                          bool refresh_boxes) {
    const PoseLanes seen(now);
    if (seen.ScaleDiffers(PoseLanes(rb.synced_))) [[unlikely]] {
        rb.synced_.scale = now.scale;
        RebuildCompound(rb, true);
    }
    if (!seen.PlaceDiffers(PoseLanes(rb.synced_))) return;
    if (!seen.PlaceFinite()) [[unlikely]] {
        ReportBadPose(rb);
        return;
    }
    const glm::vec3& p = now.position;
    const glm::quat& q = now.rotation;
    rb.synced_.position = p;
    rb.synced_.rotation = q;
    if (rb.inert_leaf_) {
        // A kept-out body takes its pose when a query or a refit next needs it: a crowd that moves every step
        // converts its poses once per query, not once per step.
        rb.pose_pending_ = true;
        if (rb.inert_moved_ < 0) MarkMoved(rb.inert_leaf_, rb.inert_moved_);
    } else {
        // Moved by code: a teleport, so a kinematic body gets no velocity from it.
        btRigidBody& b = *rb.body_;
        const btTransform pose = ToBt(p, q);
        b.setWorldTransform(pose);
        b.setInterpolationWorldTransform(pose);
        b.activate(true);
        if (refresh_boxes) bt_->world.updateSingleAabb(&b);
    }
}

void PhysicsWorld::Push(bool refresh_boxes, bool apply_moves) {
    btDiscreteDynamicsWorld& bt = bt_->world;
    if (apply_moves) pull_.clear();
    // Layers are read only after one changed somewhere: a crowd's objects are not visited for them each step.
    const uint64_t layer_changes = LayerChangeCount();
    const bool check_layers = layer_changes != layer_changes_seen_;
    layer_changes_seen_ = layer_changes;
    constexpr uint32_t kinematic_at_rest = std::bit_cast<uint32_t>(Rigidbody::StepFlags{true, false, false, false});
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody& rb = *bodies_[i];
        if (check_layers) [[unlikely]] {
            if (const int layer = rb.gameObject().layer(); layer != rb.layer_) {
                rb.layer_ = layer;
                Readd(rb);
            }
        }
        // A crowd moved by code passes here every step: the transform is read once, in one go, and the pose
        // check is inline.
        const Transform& t = *rb.transform_;
        if (const uint64_t version = t.version(); version != rb.synced_version_) {
            const Transform::Pose* local = t.RootPose();
            rb.synced_version_ = version;
            if (local) [[likely]] {
                SyncPose(rb, *local, refresh_boxes);
            } else {
                Transform::Pose now;
                t.GetWorldPose(now);
                SyncPose(rb, now, refresh_boxes);
            }
        }
        // A kinematic body placed by code, with no move of its own under way, is done with: the common case of
        // a crowd, tested with one look at its flags.
        if (std::bit_cast<uint32_t>(rb.step_) == kinematic_at_rest) [[likely]]
            continue;
        btRigidBody& b = *rb.body_;
        if (apply_moves && (rb.step_.move_position_pending || rb.step_.move_rotation_pending)) [[unlikely]] {
            SettlePose(rb);
            btTransform target = b.getWorldTransform();
            if (rb.step_.move_position_pending) target.setOrigin(ToBt(rb.move_position_));
            if (rb.step_.move_rotation_pending) target.setRotation(ToBt(rb.move_rotation_));
            rb.step_.move_position_pending = rb.step_.move_rotation_pending = false;
            b.setWorldTransform(target);
            // A kinematic body keeps its old interpolation pose, from which Bullet derives the sweep's
            // velocity; one that pairs with nothing has no use for a velocity.
            if (rb.inert_leaf_) {
                MarkMoved(rb.inert_leaf_, rb.inert_moved_);
            } else {
                if (rb.dynamic()) b.setInterpolationWorldTransform(target);
                b.activate(true);
            }
            rb.step_.moved = true;
        }
        if (rb.dynamic()) {
            rb.pre_step_velocity_ = ToGlm(b.getLinearVelocity());
            if (apply_moves) pull_.push_back(&rb);
        } else if (apply_moves && rb.step_.moved) {
            pull_.push_back(&rb);
        }
    }
    // Parked colliders whose transform, an ancestor or layer changed are checked again from now on.
    for (const Ref<Transform>& t : woken_) {
        if (!t) continue;
        for (const auto& component : t->gameObject().components())
            if (auto* c = dynamic_cast<Collider*>(component.get());
                c && c->world_ == this && c->attached_ && !c->in_compound_ && c->scan_index_ < 0)
                Scan(*c);
    }
    woken_.clear();
    for (size_t i = 0; i < scan_.size();) {
        Collider& c = *scan_[i];
        if (const int layer = check_layers ? c.gameObject().layer() : c.layer_; layer != c.layer_) {
            c.layer_ = layer;
            Readd(c);
        }
        btCollisionObject& o = *c.object_;
        const uint64_t version = c.transform_->version();
        if (version == c.synced_version_) {
            if (c.idle_steps_ < StepsBeforeSleep && ++c.idle_steps_ == StepsBeforeSleep)
                o.forceActivationState(ISLAND_SLEEPING);
            // Asleep and carried by no body: nothing but a change its transform reports can concern it
            // now, so the thousands of scenery colliders cost no step anything. Another takes slot i.
            if (c.idle_steps_ >= StepsBeforeSleep && !c.rigidbody_) {
                Park(c);
                continue;
            }
            ++i;
            continue;
        }
        ++i;
        c.synced_version_ = version;
        // The pose read in one look at the hierarchy, as the bodies' above.
        glm::vec3 position, scale;
        glm::quat rotation;
        c.transform_->GetWorldPose(position, rotation, scale);
        if (scale != c.shape_scale_) RebuildShape(c);
        if (!CheckPose(position, rotation, c)) continue;
        Place(c, position, rotation);
        if (c.inert_leaf_) {
            MarkMoved(c.inert_leaf_, c.inert_moved_);
        } else {
            Wake(c);
            if (refresh_boxes) bt.updateSingleAabb(&o);
        }
    }
}

void PhysicsWorld::Pull() {
    // Only the bodies Push listed can have moved: a crowd placed by code is not walked again.
    for (Rigidbody* rb : pull_) {
        const btRigidBody& b = *rb->body_;
        if (rb->dynamic() ? !b.isActive() : !rb->step_.moved) continue;
        rb->step_.moved = false;
        const btTransform& pose = b.getWorldTransform();
        rb->synced_.position = ToGlm(pose.getOrigin());
        rb->synced_.rotation = ToGlm(pose.getRotation());
        rb->transform_->SetPositionAndRotation(rb->synced_.position, rb->synced_.rotation);
        // The body put it there: not a move by code.
        rb->synced_version_ = rb->transform_->version();
    }
    pull_.clear();
}

}  // namespace vantrel
