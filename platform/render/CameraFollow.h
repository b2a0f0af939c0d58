#pragma once
// Keeps the camera on its object behind and above a target: it places itself `distance` behind the target's
// heading and `height` above it, eases toward that spot and turns to look at the target, after the game has
// moved everything for the frame. A downward ray keeps it `ground_clearance` above whatever collider lies
// below. With a `collision_mask` it also never ends inside the scenery: a sphere swept from the target to the
// wanted spot shortens the boom (quickly in, slowly back out) and, where even a short boom would sit closer than
// `min_distance`, the boom swings up over the obstacle. A focus point (prey within reach) leans the view
// toward it and lifts the camera a little, so both stay on screen.
#include <cstdint>
#include <optional>

#include <glm/vec3.hpp>

#include "platform/content/Fields.h"
#include "platform/scene/Behaviour.h"

namespace vantrel {

class CameraFollow : public Behaviour {
public:
    Ref<Transform> target;
    float distance = 6.0f;
    float height = 3.0f;
    // The point looked at, this far above the target's origin; the boom starts there.
    float look_height = 1.0f;
    // How quickly it closes the gap, per second; 0 or less snaps every frame.
    float position_smoothing = 5.0f;
    float rotation_smoothing = 8.0f;
    float ground_clearance = 0.5f;
    // Layers the ground ray hits.
    int ground_mask = -1;
    // Solid layers the boom may not pass through; 0 turns the sweep off.
    int collision_mask = 0;
    // The camera's own radius: how close it may come to a wall.
    float collision_radius = 0.3f;
    // A wider sphere that starts the pull-in early, so the boom shortens smoothly instead of at the wall.
    float comfort_radius = 0.9f;
    // The closest the camera comes to the look point while the scenery leaves room (the bird's own size).
    float min_distance = 2.0f;
    // Rates, per second, at which the boom shortens and lengthens again.
    float pull_in = 10.0f;
    float let_out = 1.5f;
    // With a focus: how far the view leans from the target toward it (0 to 1) and how much higher it rises.
    float focus_lean = 0.35f;
    float focus_lift = 1.5f;

    void Visit(Fields& f) override;
    void Start() override;
    void LateUpdate() override;

    // Where it wants to be for the target's pose now, before smoothing and obstacles; kept above the ground.
    glm::vec3 DesiredPosition() const;
    // Jumps to the desired pose (a scene start, a teleport).
    void Snap();
    // A point to keep in view beside the target, for this frame; nothing clears it.
    void SetFocus(std::optional<glm::vec3> point) { focus_ = point; }
    // The boom's length and swing-up (degrees) now, for checks.
    float BoomLength() const { return boom_; }
    float BoomRaise() const { return raise_; }

private:
    glm::vec3 LookPoint() const;
    glm::vec3 Pivot() const;
    glm::vec3 AboveGround(glm::vec3 position) const;
    // How far a sphere goes from the pivot along dir, up to length, before it meets the scenery.
    float Free(const glm::vec3& pivot, const glm::vec3& dir, float length, float radius) const;
    // The boom's placement toward `wanted`, with obstacles; `ease` false places it at once.
    glm::vec3 Boom(const glm::vec3& wanted, float dt, bool ease);

    std::optional<glm::vec3> focus_;
    float focus_weight_ = 0;
    float boom_ = -1;
    float raise_ = 0;
    glm::vec3 smoothed_{0.0f};
};

}  // namespace vantrel
