#include "platform/render/CameraFollow.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/content/ComponentRegistry.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace vantrel {

VANTREL_COMPONENT(CameraFollow);

namespace {
// How high above the wanted spot the ground ray starts, so that a camera already below a slope finds it.
constexpr float RayHeadroom = 50.0f;

float Ease(float rate, float dt) {
    if (!(rate > 0) || !std::isfinite(rate)) return 1.0f;
    return 1.0f - std::exp(-rate * dt);
}
}  // namespace

void CameraFollow::Visit(Fields& f) {
    f("target", target);
    f("distance", distance);
    f("height", height);
    f("look_height", look_height);
    f("position_smoothing", position_smoothing);
    f("rotation_smoothing", rotation_smoothing);
    f("ground_clearance", ground_clearance);
    f("ground_mask", ground_mask);
}

void CameraFollow::Start() {
    Snap();
}

glm::vec3 CameraFollow::LookPoint() const {
    return target->position() + glm::vec3(0.0f, look_height, 0.0f);
}

glm::vec3 CameraFollow::DesiredPosition() const {
    if (!target) return transform().position();
    // Only the heading counts: the camera must not pitch or roll with a creature that tilts in flight.
    glm::vec3 ahead = target->forward();
    ahead.y = 0;
    float len = glm::length(ahead);
    ahead = len > 1e-4f ? ahead / len : glm::vec3(0, 0, 1);
    return AboveGround(target->position() - ahead * distance + glm::vec3(0.0f, height, 0.0f));
}

glm::vec3 CameraFollow::AboveGround(glm::vec3 position) const {
    RaycastHit hit;
    glm::vec3 from = position + glm::vec3(0.0f, RayHeadroom, 0.0f);
    if (Physics::Raycast(from, glm::vec3(0, -1, 0), RayHeadroom + ground_clearance, hit,
                         uint32_t(ground_mask))) {
        float floor = hit.point.y + ground_clearance;
        if (position.y < floor) position.y = floor;
    }
    return position;
}

void CameraFollow::Snap() {
    if (!target) return;
    Transform& t = transform();
    t.SetPosition(DesiredPosition());
    glm::vec3 look = LookPoint() - t.position();
    if (glm::length(look) > 1e-4f) t.LookAt(LookPoint());
}

void CameraFollow::LateUpdate() {
    if (!target) return;
    float dt = Time::deltaTime();
    Transform& t = transform();
    glm::vec3 p = t.position();
    p += (DesiredPosition() - p) * Ease(position_smoothing, dt);
    // Easing may cut a corner through a hill between two safe spots.
    t.SetPosition(AboveGround(p));
    glm::vec3 look = LookPoint() - t.position();
    float len = glm::length(look);
    // Straight above or below the target no heading is defined; keep the last one.
    if (len < 1e-4f || std::abs(look.y) > len * 0.999f) return;
    glm::quat want = glm::quatLookAtLH(glm::normalize(look), glm::vec3(0, 1, 0));
    t.SetRotation(glm::slerp(t.rotation(), want, Ease(rotation_smoothing, dt)));
}

}  // namespace vantrel
