#pragma once
// A creature that keeps walking while it turns toward a point, so it circles around it (mission scenery).
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Behaviour.h"

namespace vantrel {

class NPCDance : public Behaviour {
public:
    float speed = 1;
    float rotation_speed = 1;
    // The mission key by which the level's objects find it.
    std::string Key;
    Ref<Transform> target;
    glm::quat target_rotation{1, 0, 0, 0};

    void Visit(Fields& f) override;
    void FixedUpdate() override;

    Transform& MyTransform();

private:
    Ref<Transform> myTransform;
};

}  // namespace vantrel
