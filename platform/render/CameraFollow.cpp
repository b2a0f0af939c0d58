#include "platform/render/CameraFollow.h"

#include <algorithm>
#include <cmath>
#include <iterator>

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
// Swing-ups tried, in degrees above the wanted boom, when the boom would end closer than min_distance.
constexpr float Raises[] = {0.0f, 25.0f, 50.0f, 75.0f};
constexpr float RaiseRate = 4.0f;
constexpr float FocusRate = 3.0f;

float Ease(float rate, float dt) {
    if (!(rate > 0) || !std::isfinite(rate)) return 1.0f;
    return 1.0f - std::exp(-rate * dt);
}

// dir turned up by `degrees` toward the vertical, keeping its heading.
glm::vec3 Raise(const glm::vec3& dir, float degrees) {
    if (degrees <= 0) return dir;
    glm::vec3 flat(dir.x, 0, dir.z);
    float flat_len = glm::length(flat);
    if (flat_len < 1e-4f) return dir;
    flat /= flat_len;
    float pitch = std::atan2(dir.y, flat_len) + glm::radians(degrees);
    pitch = std::min(pitch, glm::radians(85.0f));
    return glm::vec3(flat.x * std::cos(pitch), std::sin(pitch), flat.z * std::cos(pitch));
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
    f("collision_mask", collision_mask);
    f("collision_radius", collision_radius);
    f("comfort_radius", comfort_radius);
    f("min_distance", min_distance);
    f("pull_in", pull_in);
    f("let_out", let_out);
    f("focus_lean", focus_lean);
    f("focus_lift", focus_lift);
}

void CameraFollow::Start() {
    Snap();
}

glm::vec3 CameraFollow::Pivot() const {
    return target->position() + glm::vec3(0.0f, look_height, 0.0f);
}

glm::vec3 CameraFollow::LookPoint() const {
    glm::vec3 pivot = Pivot();
    if (!focus_ || focus_weight_ <= 0) return pivot;
    return pivot + (*focus_ - pivot) * (std::clamp(focus_lean, 0.0f, 1.0f) * focus_weight_);
}

glm::vec3 CameraFollow::DesiredPosition() const {
    if (!target) return transform().position();
    // Only the heading counts: the camera must not pitch or roll with a creature that tilts in flight.
    glm::vec3 ahead = target->forward();
    ahead.y = 0;
    float len = glm::length(ahead);
    ahead = len > 1e-4f ? ahead / len : glm::vec3(0, 0, 1);
    float up = height + focus_lift * focus_weight_;
    return AboveGround(target->position() - ahead * distance + glm::vec3(0.0f, up, 0.0f));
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

float CameraFollow::Free(const glm::vec3& pivot, const glm::vec3& dir, float length, float radius) const {
    RaycastHit hit;
    if (!Physics::SphereCast(pivot, radius, dir, length, hit, uint32_t(collision_mask))) return length;
    return std::max(0.0f, hit.distance);
}

glm::vec3 CameraFollow::Boom(const glm::vec3& wanted, float dt, bool ease) {
    const glm::vec3 pivot = Pivot();
    glm::vec3 to = wanted - pivot;
    float length = glm::length(to);
    if (collision_mask == 0 || length < 1e-3f) {
        boom_ = length;
        return wanted;
    }
    const glm::vec3 base = to / length;
    const float comfort = std::max(comfort_radius, collision_radius);
    // The lowest swing that leaves the camera its room; the roomiest one when none does.
    float want_raise = 0, best_free = -1;
    float tried[std::size(Raises)];
    size_t tries = 0;
    for (float r : Raises) {
        float free = Free(pivot, Raise(base, r), length, comfort);
        tried[tries++] = free;
        if (free > best_free + 0.25f) {
            best_free = free;
            want_raise = r;
        }
        if (free >= std::min(min_distance, length)) {
            want_raise = r;
            break;
        }
    }
    raise_ = ease ? raise_ + (want_raise - raise_) * Ease(RaiseRate, dt) : want_raise;
    const glm::vec3 dir = Raise(base, raise_);
    // Settled on a swing it just tried (mostly none at all): the same cast again would find the same room.
    float soft = -1;
    for (size_t i = 0; i < tries; ++i)
        if (raise_ == Raises[i]) soft = tried[i];
    if (soft < 0) soft = Free(pivot, dir, length, comfort);
    const float hard = soft >= length ? length : Free(pivot, dir, length, collision_radius);
    if (!ease || boom_ < 0) {
        boom_ = soft;
    } else {
        boom_ += (soft - boom_) * Ease(soft < boom_ ? pull_in : let_out, dt);
    }
    // Smoothing never takes it into a wall: past the hard limit it stops at once.
    boom_ = std::min(boom_, hard);
    return pivot + dir * boom_;
}

void CameraFollow::Snap() {
    if (!target) return;
    Transform& t = transform();
    smoothed_ = DesiredPosition();
    t.SetPosition(Boom(smoothed_, 0, false));
    glm::vec3 look = LookPoint() - t.position();
    if (glm::length(look) > 1e-4f) t.LookAt(LookPoint());
}

void CameraFollow::LateUpdate() {
    if (!target) return;
    float dt = Time::deltaTime();
    focus_weight_ += ((focus_ ? 1.0f : 0.0f) - focus_weight_) * Ease(FocusRate, dt);
    Transform& t = transform();
    if (collision_mask == 0) smoothed_ = t.position();
    smoothed_ += (DesiredPosition() - smoothed_) * Ease(position_smoothing, dt);
    // Easing may cut a corner through a hill between two safe spots.
    smoothed_ = AboveGround(smoothed_);
    t.SetPosition(Boom(smoothed_, dt, true));
    glm::vec3 look = LookPoint() - t.position();
    float len = glm::length(look);
    // Straight above or below the target no heading is defined; keep the last one.
    if (len < 1e-4f || std::abs(look.y) > len * 0.999f) return;
    glm::quat want = glm::quatLookAtLH(glm::normalize(look), glm::vec3(0, 1, 0));
    t.SetRotation(glm::slerp(t.rotation(), want, Ease(rotation_smoothing, dt)));
}

}  // namespace vantrel
