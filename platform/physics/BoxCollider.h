#pragma once
// A box of `size` around `center`, turned with its object and scaled by the object's scale.
#include "platform/physics/Collider.h"

namespace vantrel {

class BoxCollider : public Collider {
public:
    glm::vec3 size() const { return size_; }
    void SetSize(const glm::vec3& size);

    void Visit(Fields& f) override;

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale, glm::vec3& offset) const override;

private:
    glm::vec3 size_{1.0f};
};

}  // namespace vantrel
