/*
 * Answers scene queries and passes settings on to the running PhysicsWorld. Colliders live in two
 * places, Bullet's world and a separate tree of objects that pair with nothing, so a query
 * searches both and gathers the results in one callback or list. Raycast and SphereCast check
 * their input, search Bullet's world, then the tree with the same callback, and turn the nearest
 * hit into a RaycastHit through ColliderOf. OverlapSphere takes candidates from a box around the
 * sphere and measures their real shapes. Wanted applies the layer mask and the trigger choice to
 * candidates from either place.
 */
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

namespace {

// Bullet's own test would also want the query's group in each object's mask, and so miss every collider
// whose layer pairs with nothing; a query asks about layers only.
bool Wanted(const btCollisionObject& o, uint32_t layer_bit, uint32_t layer_mask, QueryTriggers triggers) {
    if (!(layer_bit & layer_mask)) return false;
    // PhysicsWorld gives triggers the no-contact-response flag, so the flag is what tells them
    // apart here.
    return triggers == QueryTriggers::Collide ||
           !(o.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
}
// For objects in Bullet's world, whose filter group is the single bit of their layer; kept-out
// objects have no proxy and get their bit through Visit.
bool Wanted(const btBroadphaseProxy* proxy, uint32_t layer_mask, QueryTriggers triggers) {
    return Wanted(*static_cast<const btCollisionObject*>(proxy->m_clientObject),
                  uint32_t(proxy->m_collisionFilterGroup), layer_mask, triggers);
}

// Bullet's nearest-hit callback of a ray (or a sweep), asking about the query's layers and triggers and noting
// which compound child it hit: a compound names that child in the triangle index.
template <class Nearest, class LocalResult>
struct Filtered : Nearest {
    Filtered(const btVector3& from, const btVector3& to, uint32_t layer_mask, QueryTriggers triggers)
        : Nearest(from, to), layer_mask(layer_mask), triggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Wanted(proxy, layer_mask, triggers);
    }
    btScalar addSingleResult(LocalResult& result, bool normal_in_world) override {
        // Set anew with each reported result, to -1 when there is no shape info, so the index of a
        // farther hit does not stick to a nearer one.
        child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return Nearest::addSingleResult(result, normal_in_world);
    }
    uint32_t layer_mask;
    QueryTriggers triggers;
    int child = -1;
};
using RayCallback = Filtered<btCollisionWorld::ClosestRayResultCallback, btCollisionWorld::LocalRayResult>;
using SweepCallback = Filtered<btCollisionWorld::ClosestConvexResultCallback, btCollisionWorld::LocalConvexResult>;

// The same query through the objects kept out of Bullet's world, into the same callback: the nearest hit of
// either kind wins. Test measures one object.
template <class Callback, class Test>
struct InertQuery : PhysicsWorld::InertVisitor {
    InertQuery(Callback& callback, Test test) : callback(callback), test(test) {}
    void Visit(btCollisionObject& object, uint32_t layer_bit) override {
        // At fraction 0 nothing can be nearer, so the remaining objects are skipped.
        if (callback.m_closestHitFraction == btScalar(0) ||
            !Wanted(object, layer_bit, callback.layer_mask, callback.triggers))
            return;
        test(object);
    }
    Callback& callback;
    Test test;
};

// Shapes, not boxes: each candidate the broadphase finds is measured against the sphere. Compound bodies are
// measured child by child, which also says which collider it is.
struct OverlapQuery : btBroadphaseAabbCallback {
    OverlapQuery(btCollisionWorld& world, btCollisionObject& probe, const btVector3& center, btScalar radius,
                 std::vector<Collider*>& out, uint32_t layer_mask, QueryTriggers triggers)
        : world(world),
          probe(probe),
          center(center),
          radius(radius),
          out(out),
          layer_mask(layer_mask),
          triggers(triggers) {}

    bool process(const btBroadphaseProxy* proxy) override {
        if (Wanted(proxy, layer_mask, triggers))
            Measure(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }

    void Measure(btCollisionObject* object) {
        const btCollisionShape* shape = object->getCollisionShape();
        if (shape->isCompound()) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                if (Touches(*compound->getChildShape(i),
                            object->getWorldTransform() * compound->getChildTransform(i), *object))
                    Add(PhysicsWorld::ColliderOf(object, i));
        } else if (Touches(*shape, object->getWorldTransform(), *object)) {
            Add(PhysicsWorld::ColliderOf(object, -1));
        }
    }

    // Returns whether the sphere reaches the shape. A convex shape gives a signed distance from
    // the sphere's surface, zero at a touch and negative when they overlap; a concave one goes
    // through Bullet's contact test with the probe, which has to carry the same centre and radius.
    bool Touches(const btCollisionShape& shape, const btTransform& pose, btCollisionObject& object) {
        if (shape.isConvex()) {
            btGjkEpaSolver2::sResults results;
            return btGjkEpaSolver2::SignedDistance(center, radius, static_cast<const btConvexShape*>(&shape),
                                                   pose, results) <= 0;
        }
        if (!shape.isConcave()) return false;
        struct Touch : btCollisionWorld::ContactResultCallback {
            bool touched = false;
            btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                // Bullet can also report points that are still slightly apart; those have a
                // positive distance and do not count.
                touched = touched || point.getDistance() <= 0;
                return 0;
            }
        } touch;
        world.contactPairTest(&probe, &object, touch);
        return touch.touched;
    }

    // Null comes from a body without colliders. A collider already found is not added again,
    // whichever of the two searches met it first.
    void Add(Collider* c) {
        if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }

    btCollisionWorld& world;
    btCollisionObject& probe;
    btVector3 center;
    btScalar radius;
    std::vector<Collider*>& out;
    uint32_t layer_mask;
    QueryTriggers triggers;
};

struct InertOverlap : PhysicsWorld::InertVisitor {
    explicit InertOverlap(OverlapQuery& query) : query(query) {}
    void Visit(btCollisionObject& object, uint32_t layer_bit) override {
        if (Wanted(object, layer_bit, query.layer_mask, query.triggers)) query.Measure(&object);
    }
    OverlapQuery& query;
};

// Clips the ray to the box around everything in the world, so that an endless ray does not walk a height
// field cell by cell far beyond it. False when the ray misses the box.
bool ClipToWorld(PhysicsWorld& world, const glm::vec3& origin, const glm::vec3& dir, float& t0, float& t1) {
    // Expects t0 and t1 to hold the wanted span and narrows them. From height 50 straight down,
    // with a grown box from -1 to 11 and a span of 0 to 100, the ray enters at 39 and leaves at
    // 51.
    glm::vec3 lo, hi;
    if (!world.QueryBounds(lo, hi)) return false;
    const glm::vec3 box_lo = lo - 1.0f, box_hi = hi + 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        // Parallel to these two faces: dividing would give no usable distances, so it only matters
        // whether the origin lies between them.
        if (std::abs(dir[axis]) < 1e-12f) {
            if (origin[axis] < box_lo[axis] || origin[axis] > box_hi[axis]) return false;
            continue;
        }
        float a = (box_lo[axis] - origin[axis]) / dir[axis], b = (box_hi[axis] - origin[axis]) / dir[axis];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    // A box wholly behind the origin gives a negative t1, below the t0 that Raycast starts at 0,
    // and so a miss.
    return t0 <= t1;
}

}  // namespace

Transform* RaycastHit::transform() const {
    return collider ? &collider->transform() : nullptr;
}
Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

glm::vec3 Physics::gravity() {
    return PhysicsWorld::Get().gravity();
}
void Physics::SetGravity(const glm::vec3& gravity) {
    PhysicsWorld::Get().SetGravity(gravity);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    // The world stores which layers collide, the reverse of ignoring, hence the negation. A layer
    // outside 0..31 is logged and changes nothing.
    PhysicsWorld::Get().SetLayerCollision(a, b, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    // LayerBit gives 0 for a b outside 0..31, which therefore reads as ignored.
    return (PhysicsWorld::Get().LayerMask(a) & LayerBit(b)) == 0;
}

uint32_t Physics::GetLayerCollisionMask(int layer) {
    return PhysicsWorld::Get().LayerMask(layer);
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float max_distance,
                      RaycastHit& hit, uint32_t layer_mask, QueryTriggers triggers) {
    hit = RaycastHit{};
    const float length = glm::length(direction);
    // Written as !(max_distance > 0) so that NaN is refused along with zero and negative
    // distances.
    if (!AllFinite(origin) || !std::isfinite(length) || length < 1e-6f || !(max_distance > 0)) return false;
    const glm::vec3 dir = direction / length;
    PhysicsWorld& physics = PhysicsWorld::Get();
    btDiscreteDynamicsWorld& world = physics.bullet();
    // An infinite distance is allowed and capped here, which keeps the end point finite.
    float t0 = 0, t1 = std::min(max_distance, 1e7f);
    if (!ClipToWorld(physics, origin, dir, t0, t1)) return false;
    const btVector3 from = ToBt(origin + dir * t0), to = ToBt(origin + dir * t1);
    RayCallback callback(from, to, layer_mask, triggers);
    // The default convex cast is off by up to a centimetre on rounded shapes.
    callback.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    world.rayTest(from, to, callback);
    const btTransform ray_from(btQuaternion::getIdentity(), from), ray_to(btQuaternion::getIdentity(), to);
    InertQuery inert(callback, [&](btCollisionObject& object) {
        btCollisionWorld::rayTestSingle(ray_from, ray_to, &object, object.getCollisionShape(),
                                        object.getWorldTransform(), callback);
    });
    // The callback already holds the nearest hit in Bullet's world, and the same two end points
    // make the fractions comparable.
    physics.RayTestInert(ToGlm(from), ToGlm(to), inert);
    if (!callback.hasHit()) return false;
    Collider* c = PhysicsWorld::ColliderOf(callback.m_collisionObject, callback.child);
    if (!c) return false;
    hit.collider = c;
    hit.point = ToGlm(callback.m_hitPointWorld);
    const glm::vec3 normal = ToGlm(callback.m_hitNormalWorld);
    hit.normal = glm::length(normal) > 0 ? glm::normalize(normal) : -dir;
    // The fraction runs over the clipped span, not from the origin: with t0 = 39, t1 = 51 and a
    // fraction of 0.25, the distance is 42.
    hit.distance = t0 + callback.m_closestHitFraction * (t1 - t0);
    return true;
}

bool Physics::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float max_distance,
                         RaycastHit& hit, uint32_t layer_mask, QueryTriggers triggers) {
    hit = RaycastHit{};
    const float length = glm::length(direction);
    if (!AllFinite(origin) || !std::isfinite(length) || length < 1e-6f || !(max_distance > 0) ||
        !std::isfinite(radius) || !(radius > 0))
        return false;
    const glm::vec3 dir = direction / length;
    // No clipping here, so the sweep starts at the origin itself and the fraction times reach is
    // the distance: 0.3 of a reach of 20 is 6.
    const float reach = std::min(max_distance, 1e5f);
    PhysicsWorld& physics = PhysicsWorld::Get();
    btDiscreteDynamicsWorld& world = physics.bullet();
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * reach));
    SweepCallback callback(from.getOrigin(), to.getOrigin(), layer_mask, triggers);
    world.convexSweepTest(&sphere, from, to, callback);
    InertQuery inert(callback, [&](btCollisionObject& object) {
        btCollisionWorld::objectQuerySingle(&sphere, from, to, &object, object.getCollisionShape(),
                                            object.getWorldTransform(), callback, 0);
    });
    const glm::vec3 end = origin + dir * reach;
    // The box around the whole path: radius 1 swept 10 along +X from the origin gives -1 to 11 in
    // X and -1 to 1 in Y and Z. It yields candidates, and the sweep decides.
    physics.BoxTestInert(glm::min(origin, end) - radius, glm::max(origin, end) + radius, inert);
    if (!callback.hasHit()) return false;
    Collider* c = PhysicsWorld::ColliderOf(callback.m_hitCollisionObject, callback.child);
    if (!c) return false;
    hit.collider = c;
    hit.point = ToGlm(callback.m_hitPointWorld);
    const glm::vec3 normal = ToGlm(callback.m_hitNormalWorld);
    hit.normal = glm::length(normal) > 0 ? glm::normalize(normal) : -dir;
    hit.distance = callback.m_closestHitFraction * reach;
    return true;
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& center, float radius, uint32_t layer_mask,
                                              QueryTriggers triggers) {
    std::vector<Collider*> found;
    OverlapSphere(center, radius, found, layer_mask, triggers);
    return found;
}

int Physics::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& results,
                           uint32_t layer_mask, QueryTriggers triggers) {
    // Cleared before the checks, so a bad centre or radius gives an empty list and not the last
    // call's results.
    results.clear();
    if (!AllFinite(center) || !std::isfinite(radius) || radius <= 0) return 0;
    PhysicsWorld& physics = PhysicsWorld::Get();
    btDiscreteDynamicsWorld& world = physics.bullet();
    btSphereShape sphere(radius);
    // Never added to the world; it lives for this call so that contactPairTest has an object to
    // set against concave shapes.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    const btVector3 c = ToBt(center);
    OverlapQuery query(world, probe, c, radius, results, layer_mask, triggers);
    // The box's corners lie outside the sphere: with radius 1, a point at offset (0.9, 0.9, 0) is
    // in the box but about 1.27 away, and Touches rejects it.
    physics.BoxTestBroadphase(center - radius, center + radius, query);
    InertOverlap inert(query);
    physics.BoxTestInert(center - radius, center + radius, inert);
    return int(results.size());
}

void Physics::SyncTransforms() {
    PhysicsWorld::Get().SyncTransforms();
}

}  // namespace vantrel
