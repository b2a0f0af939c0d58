/*
 * Builds Bullet's sphere for a collider from a radius and centre that are stored unscaled; the
 * object's scale enters only in MakeShape.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/physics/BulletMath.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(SphereCollider);

void SphereCollider::SetRadius(float radius) {
    if (!std::isfinite(radius)) {
        Log::Warning(Str("SphereCollider on ", gameObject().Path(), ": ignoring a non-finite radius"));
        return;
    }
    radius_ = radius;
    ShapeChanged();
}

void SphereCollider::Visit(Fields& f) {
    Collider::Visit(f);
    f("center", center_);
    f("radius", radius_);
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const glm::vec3& scale, glm::vec3& offset) const {
    const glm::vec3 s = glm::abs(scale);
    // The centre keeps the scale's sign, so mirroring moves it across, while the radius takes
    // magnitudes: scale (-2, 1, 1), centre (1, 0, 0) and radius 0.5 give offset (-2, 0, 0) and 1.0
    // passed to ShapeExtent.
    offset = center_ * scale;
    return std::make_unique<btSphereShape>(ShapeExtent(radius_ * std::max(s.x, std::max(s.y, s.z))));
}

}  // namespace vantrel
