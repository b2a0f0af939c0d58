#pragma once
// A ball of `radius` around `center`; the object's largest scale axis scales the radius.
#include "platform/physics/Collider.h"

namespace vantrel {

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);

    void Visit(Fields& f) override;

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale, glm::vec3& offset) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace vantrel
