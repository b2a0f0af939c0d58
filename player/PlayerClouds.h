#pragma once
// A cloud effect that rides with the vantrel: it plays while the vantrel is above the cloud height and keeps
// its own world rotation, so it never turns with the vantrel.
#include <glm/gtc/quaternion.hpp>

#include "platform/render/ParticleSystem.h"
#include "platform/scene/Behaviour.h"

namespace vantrel {

class PlayerClouds : public Behaviour {
public:
    static constexpr float CloudHeight = 15;

    void Start() override;
    void Update() override;

private:
    glm::quat initialQuaternion{1, 0, 0, 0};
    Ref<ParticleSystem> clouds;
};

}  // namespace vantrel
