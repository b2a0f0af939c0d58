#pragma once
// A capsule `height` long from end to end (caps included) and `radius` thick, along one local axis.
#include "platform/physics/Collider.h"

namespace vantrel {

enum class CapsuleDirection { X, Y, Z };

class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    CapsuleDirection direction() const { return direction_; }
    void SetDirection(CapsuleDirection direction);

    void Visit(Fields& f) override;

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale, glm::vec3& offset) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2;
    CapsuleDirection direction_ = CapsuleDirection::Y;
};

}  // namespace vantrel
