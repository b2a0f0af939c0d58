#pragma once
// Keeps the camera on its object behind and above a target: it places itself `distance` behind the target's
// heading and `height` above it, eases toward that spot and turns to look at the target, after the game has
// moved everything for the frame. A downward ray keeps it `ground_clearance` above whatever collider lies
// below.
#include <cstdint>

#include <glm/vec3.hpp>

#include "platform/content/Fields.h"
#include "platform/scene/Behaviour.h"

namespace vantrel {

class CameraFollow : public Behaviour {
public:
    Ref<Transform> target;
    float distance = 6.0f;
    float height = 3.0f;
    // The point looked at, this far above the target's origin.
    float look_height = 1.0f;
    // How quickly it closes the gap, per second; 0 or less snaps every frame.
    float position_smoothing = 5.0f;
    float rotation_smoothing = 8.0f;
    float ground_clearance = 0.5f;
    // Layers the ground ray hits.
    int ground_mask = -1;

    void Visit(Fields& f) override;
    void Start() override;
    void LateUpdate() override;

    // Where it wants to be for the target's pose now, before smoothing; kept above the ground.
    glm::vec3 DesiredPosition() const;
    // Jumps to the desired pose (a scene start, a teleport).
    void Snap();

private:
    glm::vec3 LookPoint() const;
    glm::vec3 AboveGround(glm::vec3 position) const;
};

}  // namespace vantrel
