#include "platform/physics/TerrainCollider.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <LinearMath/btAabbUtil2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(TerrainCollider);

namespace {

bool contact_filter = true;
uint64_t triangles_filtered = 0;

// The point of triangle abc nearest to p.
btVector3 NearestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const btVector3 bp = p - b;
    const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const btScalar denom = btScalar(1) / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// The squared distance between segments p1q1 and p2q2.
btScalar SegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
    constexpr btScalar Tiny = btScalar(1e-12);
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
    btScalar s = 0, t = 0;
    if (a <= Tiny && e <= Tiny) return r.length2();
    if (a <= Tiny) {
        t = btClamped(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= Tiny) {
            s = btClamped(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2), denom = a * e - b * b;
            s = denom > 0 ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : btScalar(0);
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = btClamped(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = btClamped((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return (p1 + d1 * s - (p2 + d2 * t)).length2();
}

// Whether segment pq (a point when p == q) comes within sqrt(reach2) of triangle v.
bool WithinReach(const btVector3& from, const btVector3& to, const btVector3* v, btScalar reach2) {
    // Measured from the triangle's first corner, so that far from the terrain's middle the rounding is that of
    // a few metres.
    const btVector3 b = v[1] - v[0], c = v[2] - v[0], p = from - v[0], q = to - v[0];
    const btVector3 a(0, 0, 0);
    const btVector3 normal = b.cross(c);
    const btScalar n2 = normal.length2();
    if (!(n2 > btScalar(1e-12))) return true;
    const btScalar sp = p.dot(normal), sq = q.dot(normal);
    // Both ends to one side of the triangle's plane and farther from it than the reach, by more than any
    // rounding of the measures below: no part of the segment comes within reach of the plane, nor of the
    // triangle in it. Most triangles a shape's box takes in are cleared by this alone.
    if ((sp > 0 && sq > 0) || (sp < 0 && sq < 0)) {
        const btScalar s = btMin(btFabs(sp), btFabs(sq));
        if (s * s > reach2 * n2 * btScalar(1.001)) return false;
    }
    // The nearer end is the lower one of a shape standing on the ground: one within reach settles it, as the
    // nearest of the measures below is no farther.
    const btScalar dq = (q - NearestOnTriangle(q, a, b, c)).length2();
    if (dq <= reach2) return true;
    // A point (a sphere's centre) has no more to measure: its crossing of the plane is itself.
    if (from == to) return false;
    btScalar d2 = btMin((p - NearestOnTriangle(p, a, b, c)).length2(), dq);
    // A segment that crosses the triangle's plane may cross the triangle itself.
    if ((sp <= 0 && sq >= 0) || (sp >= 0 && sq <= 0)) {
        const btVector3 x = sp == sq ? p : p + (q - p) * (sp / (sp - sq));
        d2 = btMin(d2, (x - NearestOnTriangle(x, a, b, c)).length2());
    }
    if (d2 <= reach2) return true;
    d2 = btMin(d2, SegmentDistance2(p, q, a, b));
    d2 = btMin(d2, SegmentDistance2(p, q, b, c));
    d2 = btMin(d2, SegmentDistance2(p, q, c, a));
    return !(d2 > reach2);
}

// A shape swept through the terrain (a sphere cast) is tested by Bullet against every triangle in the box
// around the whole sweep, each test a full time-of-impact search. This passes on only the triangles the
// sweep can reach: those whose plane the moving shape comes near and whose box it passes through. A
// triangle it cannot reach reports no hit, so the hits, their order and the nearest one stay Bullet's.
class SweepFilter final : public btTriangleCallback {
public:
    explicit SweepFilter(btTriangleConvexcastCallback& cast) : cast_(cast) {
        // The cast shape's reach around its origin, whatever way it turns on the way: a sphere's is its radius
        // (all of it margin); any other shape lies in the sphere around its box, which for a sphere would be
        // its radius times the square root of three.
        btScalar extent;
        if (cast.m_convexShape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            const auto* sphere = static_cast<const btSphereShape*>(cast.m_convexShape);
            extent = btMax(sphere->getRadius(), sphere->getMargin());
        } else {
            btVector3 centre;
            btScalar radius;
            cast.m_convexShape->getBoundingSphere(centre, radius);
            extent = centre.length() + radius;
        }
        // The time-of-impact search reports a hit once the shapes are within a millimetre; this is twenty
        // times that, and far more than the rounding of a terrain's local measures.
        constexpr btScalar Slack = 0.02f;
        reach_ = extent + cast.m_triangleCollisionMargin + btFabs(cast.m_allowedPenetration) + Slack;
        const btTransform to_local = cast.m_triangleToWorld.inverse();
        from_ = to_local * cast.m_convexShapeFrom.getOrigin();
        to_ = to_local * cast.m_convexShapeTo.getOrigin();
        usable_ = std::isfinite(reach_) && std::isfinite(from_.length2()) && std::isfinite(to_.length2());
    }
    bool usable() const { return usable_; }

    void processTriangle(btVector3* triangle, int part, int index) override {
        if (!Reachable(triangle)) return;
        cast_.processTriangle(triangle, part, index);
    }

private:
    bool Reachable(const btVector3* v) const {
        // The segment against the triangle's box grown by the reach, slab by slab.
        btScalar enter = 0, leave = 1;
        const btVector3 d = to_ - from_;
        for (int axis = 0; axis < 3; ++axis) {
            const btScalar lo = btMin(v[0][axis], btMin(v[1][axis], v[2][axis])) - reach_;
            const btScalar hi = btMax(v[0][axis], btMax(v[1][axis], v[2][axis])) + reach_;
            if (btFabs(d[axis]) < btScalar(1e-12)) {
                if (from_[axis] < lo || from_[axis] > hi) return false;
                continue;
            }
            btScalar t0 = (lo - from_[axis]) / d[axis], t1 = (hi - from_[axis]) / d[axis];
            if (t0 > t1) std::swap(t0, t1);
            enter = btMax(enter, t0);
            leave = btMin(leave, t1);
            if (enter > leave) return false;
        }
        // Both ends of the sweep well to one side of the triangle's plane: so is all of it.
        const btVector3 normal = (v[1] - v[0]).cross(v[2] - v[0]);
        const btScalar length = normal.length();
        if (!(length > btScalar(1e-12))) return true;
        const btScalar a = (from_ - v[0]).dot(normal) / length, b = (to_ - v[0]).dot(normal) / length;
        if ((a > reach_ && b > reach_) || (a < -reach_ && b < -reach_)) return false;
        // Then the sweep's path against the triangle itself.
        return WithinReach(from_, to_, v, reach_ * reach_);
    }

    btTriangleConvexcastCallback& cast_;
    btVector3 from_, to_;
    btScalar reach_ = 0;
    bool usable_ = false;
};

// Bullet's contact search keeps the shape it tests, the terrain's pose and the result it writes to private.
// An explicit instantiation may name a private member, which lets the contact filter below read them.
struct ConvexSide {
    friend constexpr auto MemberOf(ConvexSide);
};
struct TerrainSide {
    friend constexpr auto MemberOf(TerrainSide);
};
struct ResultSide {
    friend constexpr auto MemberOf(ResultSide);
};
template <typename Tag, auto Member>
struct Expose {
    friend constexpr auto MemberOf(Tag) { return Member; }
};
template struct Expose<ConvexSide, &btConvexTriangleCallback::m_convexBodyWrap>;
template struct Expose<TerrainSide, &btConvexTriangleCallback::m_triBodyWrap>;
template struct Expose<ResultSide, &btConvexTriangleCallback::m_resultOut>;

// The contact search tests each triangle in the box around the shape with a full closest-point search
// (GJK, and EPA when they overlap), unless the shape lies wholly to one side of the triangle's plane. On a
// bumpy slope most triangles in the box pass that test though the shape is nowhere near them. This passes
// on only the triangles within reach of the shape's core: a triangle farther than the margins and the
// contact threshold gives no contact point, so the points, their order and the manifold stay Bullet's.
class ContactFilter final : public btTriangleCallback {
public:
    ContactFilter(btConvexTriangleCallback& contact, btScalar triangle_margin) : contact_(contact) {
        const btCollisionObjectWrapper* convex = contact.*MemberOf(ConvexSide{});
        const btCollisionObjectWrapper* terrain = contact.*MemberOf(TerrainSide{});
        const btManifoldResult* result = contact.*MemberOf(ResultSide{});
        if (!convex || !terrain || !result || !contact.m_manifoldPtr || !convex->getCollisionShape()->isConvex())
            return;
        // The closest-point searches measure a distance no shorter than the true one but for rounding (a few
        // micrometres at a terrain's size); a centimetre is far more than that.
        constexpr btScalar Slack = 0.01f;
        const btScalar threshold =
            contact.m_manifoldPtr->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold;
        const btTransform local = terrain->getWorldTransform().inverse() * convex->getWorldTransform();
        const auto* shape = static_cast<const btConvexShape*>(convex->getCollisionShape());
        btScalar radius;
        switch (shape->getShapeType()) {
            case CAPSULE_SHAPE_PROXYTYPE: {
                // The core is the segment between the end spheres' centres; all the rest is margin.
                const auto* capsule = static_cast<const btCapsuleShape*>(shape);
                btVector3 half(0, 0, 0);
                half[capsule->getUpAxis()] = capsule->getHalfHeight();
                from_ = local * half;
                to_ = local * -half;
                radius = btMax(capsule->getRadius(), capsule->getMargin());
                break;
            }
            case SPHERE_SHAPE_PROXYTYPE: {
                const auto* sphere = static_cast<const btSphereShape*>(shape);
                from_ = to_ = local.getOrigin();
                radius = btMax(sphere->getRadius(), sphere->getMargin());
                break;
            }
            default: {
                // Any other shape, margin included, lies in the sphere around its box.
                btVector3 centre;
                shape->getBoundingSphere(centre, radius);
                from_ = to_ = local * centre;
                break;
            }
        }
        const btScalar reach = radius + btFabs(triangle_margin) + btFabs(threshold) + Slack;
        reach2_ = reach * reach;
        usable_ = std::isfinite(reach2_) && std::isfinite(from_.length2()) && std::isfinite(to_.length2());
    }
    bool usable() const { return usable_; }

    void processTriangle(btVector3* triangle, int part, int index) override {
        // The contact search's own box test first: it is cheaper and throws out most.
        if (!TestTriangleAgainstAabb2(triangle, contact_.getAabbMin(), contact_.getAabbMax())) return;
        if (!Reachable(triangle)) {
            ++triangles_filtered;
            return;
        }
        contact_.processTriangle(triangle, part, index);
    }

private:
    bool Reachable(const btVector3* v) const { return WithinReach(from_, to_, v, reach2_); }

    btConvexTriangleCallback& contact_;
    btVector3 from_, to_;
    btScalar reach2_ = 0;
    bool usable_ = false;
};

// Bullet reads the samples in place for as long as the shape lives, so the shape holds on to them.
class HeldHeightfield : public btHeightfieldTerrainShape {
public:
    HeldHeightfield(std::shared_ptr<const std::vector<float>> samples, int width, int depth, float low,
                    float high)
        : btHeightfieldTerrainShape(width + 1, depth + 1, samples->data(), low, high, 1, false),
          samples_(std::move(samples)) {}

    void processAllTriangles(btTriangleCallback* callback, const btVector3& lo,
                             const btVector3& hi) const override {
        // The contact search, by far the commonest caller, is told apart without a full dynamic cast.
        if (typeid(*callback) == typeid(btConvexTriangleCallback)) {
            if (contact_filter) {
                ContactFilter filter(*static_cast<btConvexTriangleCallback*>(callback), getMargin());
                if (filter.usable()) {
                    Triangles(filter, lo, hi);
                    return;
                }
            }
            // Off: every triangle goes to the search as Bullet alone hands them over.
            btHeightfieldTerrainShape::processAllTriangles(callback, lo, hi);
            return;
        }
        if (auto* cast = dynamic_cast<btTriangleConvexcastCallback*>(callback)) {
            SweepFilter filter(*cast);
            if (filter.usable()) {
                Triangles(filter, lo, hi);
                return;
            }
        }
        Triangles(*callback, lo, hi);
    }

private:
    // Bullet's triangles in the box, in its order, with its corners to the last bit and its part and index
    // numbers, each tried against the box's vertical range as Bullet tries it; read straight from the
    // samples, and handed to a filter without a virtual call. Only the grid this collider makes (float
    // samples, Y up, every quad split the one way) is walked here; any other goes to Bullet's own walk.
    template <class Callback>
    void Triangles(Callback& callback, const btVector3& aabb_min, const btVector3& aabb_max) const {
        if (m_heightDataType != PHY_FLOAT || m_upAxis != 1 || m_flipQuadEdges || m_useDiamondSubdivision ||
            m_useZigzagSubdivision || m_flipTriangleWinding) {
            btHeightfieldTerrainShape::processAllTriangles(&callback, aabb_min, aabb_max);
            return;
        }
        // As Bullet reckons the range of grid points: the box in unscaled grid units, clamped to the grid,
        // rounded to the nearest point (in double, as its literals make it) and widened by one each way.
        const btVector3 to_grid(1.f / m_localScaling[0], 1.f / m_localScaling[1], 1.f / m_localScaling[2]);
        btVector3 local_min = aabb_min * to_grid, local_max = aabb_max * to_grid;
        local_min += m_localOrigin;
        local_max += m_localOrigin;
        const auto quantized = [this](btVector3 point, int axis) {
            point.setMax(m_localAabbMin);
            point.setMin(m_localAabbMax);
            const btScalar x = point[axis];
            return x < 0.0 ? int(x - 0.5) : int(x + 0.5);
        };
        const int start_x = std::max(0, quantized(local_min, 0) - 1);
        const int end_x = std::min(m_heightStickWidth - 1, quantized(local_max, 0) + 1);
        const int start_j = std::max(0, quantized(local_min, 2) - 1);
        const int end_j = std::min(m_heightStickLength - 1, quantized(local_max, 2) + 1);
        const Range up(aabb_min[1], aabb_max[1]);
        const btScalar left = -m_width / btScalar(2.0), back = -m_length / btScalar(2.0);
        const btScalar origin_y = m_localOrigin.getY();
        const float* heights = m_heightfieldDataFloat;
        const int stride = m_heightStickWidth;
        const auto vertex = [&](int x, int j, btVector3& v) {
            v.setValue(left + x, heights[j * stride + x] - origin_y, back + j);
            v *= m_localScaling;
        };
        for (int j = start_j; j < end_j; j++) {
            for (int x = start_x; x < end_x; x++) {
                btVector3 vertices[3];
                vertex(x, j, vertices[0]);
                vertex(x, j + 1, vertices[1]);
                vertex(x + 1, j, vertices[2]);
                Range range = Spread(vertices[0][1], vertices[1][1], vertices[2][1]);
                if (range.overlaps(up)) callback.processTriangle(vertices, 2 * x, j);
                vertices[0] = vertices[2];
                vertex(x + 1, j + 1, vertices[2]);
                range.min = btMin(range.min, vertices[2][1]);
                range.max = btMax(range.max, vertices[2][1]);
                if (range.overlaps(up)) callback.processTriangle(vertices, 2 * x + 1, j);
            }
        }
    }

    // The lowest and highest of three, compared as Bullet compares them.
    static Range Spread(btScalar a, btScalar b, btScalar c) {
        if (a > b) {
            if (b > c) return Range(c, a);
            if (a > c) return Range(b, a);
            return Range(b, c);
        }
        if (a > c) return Range(c, b);
        if (b > c) return Range(a, b);
        return Range(a, c);
    }

    std::shared_ptr<const std::vector<float>> samples_;
};

}  // namespace

void TerrainCollider::SetContactFilter(bool on) {
    contact_filter = on;
}

bool TerrainCollider::contactFilter() {
    return contact_filter;
}

uint64_t TerrainCollider::TrianglesFiltered() {
    return triangles_filtered;
}

bool TerrainCollider::SetHeights(int width, int depth, float cell_size, std::vector<float> heights) {
    if (std::string problem = HeightField::Problem(width, depth, cell_size, heights); !problem.empty()) {
        Log::Error(Str("TerrainCollider on ", gameObject().Path(), ": ", problem));
        return false;
    }
    width_ = width;
    depth_ = depth;
    cell_size_ = cell_size;
    heights_ = std::move(heights);
    height_field_ = Asset<HeightField>();
    ShapeChanged();
    return true;
}

void TerrainCollider::SetHeightField(std::shared_ptr<const HeightField> field) {
    height_field_ = Asset<HeightField>(std::move(field));
    ShapeChanged();
}

void TerrainCollider::Visit(Fields& f) {
    Collider::Visit(f);
    f("width", width_);
    f("depth", depth_);
    f("cell_size", cell_size_);
    f("heights", heights_);
    f("height_field", height_field_);
}

std::unique_ptr<btCollisionShape> TerrainCollider::MakeShape(const glm::vec3&, glm::vec3& offset) const {
    std::shared_ptr<const std::vector<float>> samples;
    if (height_field_) {
        samples = std::shared_ptr<const std::vector<float>>(height_field_.shared(), &height_field_->heights);
    } else {
        // A terrain nobody has filled yet is simply empty.
        if (width_ == 0 && depth_ == 0 && heights_.empty()) return nullptr;
        if (std::string problem = HeightField::Problem(width_, depth_, cell_size_, heights_);
            !problem.empty()) {
            Log::Error(
                Str("TerrainCollider on ", gameObject().Path(), ": ", problem, "; it collides with nothing"));
            return nullptr;
        }
        samples = std::make_shared<const std::vector<float>>(heights_);
    }
    const int w = width(), d = depth();
    const float cell = cellSize();
    const auto [low, high] = std::minmax_element(samples->begin(), samples->end());
    auto shape = std::make_unique<HeldHeightfield>(samples, w, d, *low, *high);
    shape->setLocalScaling(btVector3(cell, 1, cell));
    // Bullet centres a height field on its middle: shift it so that the corner sits at the object and the
    // samples are heights above it.
    offset = glm::vec3(float(w) * cell * 0.5f, (*low + *high) * 0.5f, float(d) * cell * 0.5f);
    return shape;
}

}  // namespace vantrel
