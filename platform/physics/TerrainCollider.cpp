#include "platform/physics/TerrainCollider.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(TerrainCollider);

namespace {

// A shape swept through the terrain (a sphere cast) is tested by Bullet against every triangle in the box
// around the whole sweep, each test a full time-of-impact search. This passes on only the triangles the
// sweep can reach: those whose plane the moving shape comes near and whose box it passes through. A
// triangle it cannot reach reports no hit, so the hits, their order and the nearest one stay Bullet's.
class SweepFilter : public btTriangleCallback {
public:
    explicit SweepFilter(btTriangleConvexcastCallback& cast) : cast_(cast) {
        // The cast shape's reach around its origin, whatever way it turns on the way.
        btVector3 centre;
        btScalar radius;
        cast.m_convexShape->getBoundingSphere(centre, radius);
        // Far more than the search's own tolerances and the rounding of a large world.
        constexpr btScalar Slack = 0.1f;
        reach_ = centre.length() + radius + cast.m_triangleCollisionMargin + btFabs(cast.m_allowedPenetration) +
                 Slack;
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
        return !((a > reach_ && b > reach_) || (a < -reach_ && b < -reach_));
    }

    btTriangleConvexcastCallback& cast_;
    btVector3 from_, to_;
    btScalar reach_ = 0;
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
            btHeightfieldTerrainShape::processAllTriangles(callback, lo, hi);
            return;
        }
        if (auto* cast = dynamic_cast<btTriangleConvexcastCallback*>(callback)) {
            SweepFilter filter(*cast);
            if (filter.usable()) {
                btHeightfieldTerrainShape::processAllTriangles(&filter, lo, hi);
                return;
            }
        }
        btHeightfieldTerrainShape::processAllTriangles(callback, lo, hi);
    }

private:
    std::shared_ptr<const std::vector<float>> samples_;
};

}  // namespace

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
