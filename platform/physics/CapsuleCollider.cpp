/*
 * Sizes a Bullet capsule from a radius, an end-to-end height and an axis. Each setter stores its
 * value and ends in ShapeChanged, which tells the physics world if the collider is live. MakeShape
 * then works from the stored values and the object's scale alone.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/physics/BulletMath.h"
#include "platform/scene/GameObject.h"

VANTREL_ENUM_NAMES(vantrel::CapsuleDirection, "X", "Y", "Z");

namespace vantrel {

VANTREL_COMPONENT(CapsuleCollider);

// Only non-finite values are refused: a zero or negative radius is stored as given, and
// ShapeExtent raises it to 1e-4 in MakeShape.
void CapsuleCollider::SetRadius(float radius) {
    if (!std::isfinite(radius)) {
        Log::Warning(Str("CapsuleCollider on ", gameObject().Path(), ": ignoring a non-finite radius"));
        return;
    }
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (!std::isfinite(height)) {
        Log::Warning(Str("CapsuleCollider on ", gameObject().Path(), ": ignoring a non-finite height"));
        return;
    }
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
    direction_ = direction;
    ShapeChanged();
}

void CapsuleCollider::Visit(Fields& f) {
    Collider::Visit(f);
    f("center", center_);
    f("radius", radius_);
    f("height", height_);
    f("direction", direction_);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const glm::vec3& scale,
                                                             glm::vec3& offset) const {
    const glm::vec3 s = glm::abs(scale);
    // The centre takes the signed scale and the sizes its absolute value, so mirroring moves the
    // capsule across without a negative thickness.
    offset = center_ * scale;
    switch (direction_) {
        case CapsuleDirection::X: {
            const float r = ShapeExtent(radius_ * std::max(s.y, s.z));
            // Bullet's height is the straight part between the two cap centres.
            return std::make_unique<btCapsuleShapeX>(r, std::max(0.0f, height_ * s.x - 2 * r));
        }
        case CapsuleDirection::Z: {
            const float r = ShapeExtent(radius_ * std::max(s.x, s.y));
            return std::make_unique<btCapsuleShapeZ>(r, std::max(0.0f, height_ * s.z - 2 * r));
        }
        case CapsuleDirection::Y:
        default: {
            // With radius 0.5, height 2 and scale (1, 3, 2), r is 0.5 * 2 = 1 and the straight
            // part 2 * 3 - 2 = 4. A height under two radii clamps to 0, leaving a sphere.
            const float r = ShapeExtent(radius_ * std::max(s.x, s.z));
            return std::make_unique<btCapsuleShape>(r, std::max(0.0f, height_ * s.y - 2 * r));
        }
    }
}

}  // namespace vantrel
