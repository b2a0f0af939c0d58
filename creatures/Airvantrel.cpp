#include "creatures/Airvantrel.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "core/MainConroller.h"
#include "core/Sounder.h"
#include "creatures/Fireball.h"
#include "creatures/Heading.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "player/PlayerController.h"

namespace vantrel {

VANTREL_COMPONENT(Airvantrel);

glm::quat PitchYawLookRotation(const glm::vec3& direction, const glm::quat& fallback) {
    const float flat = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    if (flat < 1e-6f && std::abs(direction.y) < 1e-6f) return fallback;
    // Positive pitch about X lowers the nose.
    const float pitch = -glm::degrees(std::atan2(direction.y, flat));
    const float yaw =
        flat < 1e-6f ? EulerAngles(fallback).y : glm::degrees(std::atan2(direction.x, direction.z));
    return Euler(pitch, yaw, 0);
}

void Airvantrel::Visit(Fields& f) {
    f("way_points", way_points);
    f("fireball", fireball);
    f("rotationSpeed", rotationSpeed);
    f("move_speed", move_speed);
    f("attack_distance", attack_distance);
    f("attack_cd", attack_cd);
}

PlayerController* Airvantrel::Player() const {
    if (MainConroller* main = MainConroller::Instance.get(); main && main->player) return main->player.get();
    return PlayerController::Instance.get();
}

void Airvantrel::Start() {
    if (way_points.empty())
        Log::Warning(Str("Airvantrel ", gameObject().Path(), ": no way_points; it flies straight on"));
    SetNextWP();
    StartRoutine("PlayerDistanceChecker", PlayerDistanceChecker());
}

int Airvantrel::WaypointIndex() const {
    if (!target) return -1;
    for (size_t i = 0; i < way_points.size(); ++i)
        if (way_points[i].get() == target.get()) return int(i);
    return -1;
}

void Airvantrel::SetNextWP() {
    if (way_points.empty()) return;
    // A current waypoint missing from the list (or none yet) leads back to the first.
    const int current = WaypointIndex();
    const size_t next = current < 0 ? 0 : (size_t(current) + 1) % way_points.size();
    target = way_points[next];
    lost = false;
    // Aimed once per waypoint: the flyer does not steer after it on the way.
    if (target) Aim();
}

void Airvantrel::Aim() {
    Transform& self = transform();
    const glm::vec3 to = target->position() - self.position();
    targetRotation = PitchYawLookRotation(to, self.rotation());
    aimed_distance = glm::length(to);
}

void Airvantrel::OnTriggerEnter(Collider& other) {
    Transform& touched = other.transform();
    for (const Ref<Transform>& wp : way_points)
        if (wp.get() == &touched) {
            SetNextWP();
            return;
        }
}

void Airvantrel::Update() {
    const float dt = Time::deltaTime();
    // Frames go on while the game is paused, but the flight does not: physics, which tells the flyer it has
    // reached a waypoint, is stopped, so it would fly off its loop for good.
    if (dt <= 0) return;
    Transform& self = transform();
    // Moving does not turn it: one look at its heading serves the step forward and the turn.
    const glm::quat heading = self.rotation();
    self.SetPosition(self.position() + heading * glm::vec3(0, 0, move_speed));
    self.SetRotation(TurnToward(heading, targetRotation, dt * rotationSpeed));
    // The distance flown per frame is fixed while the turning follows the clock, so at a high frame rate the
    // turns widen and a flyer can pass its waypoint without touching it. Then it homes in on it, rather than
    // fly on for ever, until it touches it.
    if (target && (lost || glm::distance(self.position(), target->position()) >
                               aimed_distance * LostFactor + LostMargin)) {
        lost = true;
        Aim();
    }
    if (attack_range && cd <= 0) {
        if (Sounder::Instance) Sounder::Instance->Play(AttackSound);
        Attack();
    }
    if (cd > 0) cd -= dt;
}

void Airvantrel::Attack() {
    cd = attack_cd;
    PlayerController* player = Player();
    if (!player) return;
    if (Fireball* ball = ReadyFireball()) ball->Cast(&player->transform(), transform());
}

Fireball* Airvantrel::ReadyFireball() {
    Fireball* ball = Fireball::Ready(fireballs, fireball, transform());
    if (!ball && !reported_no_fireball) {
        reported_no_fireball = true;
        Log::Warning(Str("Airvantrel ", gameObject().Path(),
                         ": no fireball template with a Fireball; it throws nothing"));
    }
    return ball;
}

Routine Airvantrel::PlayerDistanceChecker() {
    for (;;) {
        PlayerController* player = Player();
        attack_range = player && glm::distance(transform().position(), player->position()) < attack_distance;
        co_await WaitForSeconds(DistanceCheckInterval);
    }
}

}  // namespace vantrel
