/*
 * Builds a Bullet box shape from a size and a center, and reports an accepted new size through
 * ShapeChanged.
 */
#include "platform/physics/BoxCollider.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/physics/BulletMath.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(BoxCollider);

void BoxCollider::SetSize(const glm::vec3& size) {
    if (!AllFinite(size)) {
        Log::Warning(Str("BoxCollider on ", gameObject().Path(), ": ignoring a non-finite size"));
        return;
    }
    size_ = size;
    ShapeChanged();
}

void BoxCollider::Visit(Fields& f) {
    Collider::Visit(f);
    f("center", center_);
    f("size", size_);
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const glm::vec3& scale, glm::vec3& offset) const {
    // A mirroring scale would make the half sizes negative, so abs drops the sign, while the
    // offset keeps it: size 2, center 1 and scale -3 give half 3 and offset -3.
    const glm::vec3 half = glm::abs(size_ * scale) * 0.5f;
    offset = center_ * scale;
    return std::make_unique<btBoxShape>(
        btVector3(ShapeExtent(half.x), ShapeExtent(half.y), ShapeExtent(half.z)));
}

}  // namespace vantrel
