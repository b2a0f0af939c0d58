#pragma once
// A hostile vantrel of the sky: it flies a closed loop of waypoints for ever and throws a fireball at the
// player whenever the player is within its attack distance and its cooldown has run out. It has no health
// and nothing can hurt it.
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/content/Fields.h"
#include "platform/content/SceneBuilder.h"
#include "platform/scene/Behaviour.h"

namespace vantrel {

class Collider;
class Fireball;
class PlayerController;

class Airvantrel : public Behaviour {
public:
    // A flyer this much farther from its waypoint than when it aimed at it has flown past it.
    static constexpr float LostFactor = 1.5f;
    static constexpr float LostMargin = 10.0f;
    // How often the flyer looks for the player, seconds.
    static constexpr float DistanceCheckInterval = 0.6f;
    static constexpr const char* AttackSound = "vantrel_distance";

    // The patrol, in order; each point carries a collider that the flyer's volume touches on arrival.
    std::vector<Ref<Transform>> way_points;
    Asset<Prefab> fireball;
    // Turning factor: each frame turns frame time x rotationSpeed of the way toward the heading.
    float rotationSpeed = 1;
    // Distance flown each frame (not each second).
    float move_speed = 0.2f;
    float attack_distance = 30;
    // Seconds between two throws.
    float attack_cd = 3;

    // The player is within attack_distance, as last checked.
    bool attack_range = false;
    glm::quat targetRotation{1, 0, 0, 0};
    // The waypoint it is flying to; none before the first choice.
    Ref<Transform> target;
    // Seconds until it may throw again.
    float cd = 0;

    void Visit(Fields& f) override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    // On to the waypoint after the current one (the first after the last, or when there is none yet).
    void SetNextWP();
    // One fireball at the player.
    void Attack();

    // Index in way_points of the waypoint it is flying to; -1 before the first.
    int WaypointIndex() const;

private:
    Routine PlayerDistanceChecker();
    PlayerController* Player() const;
    // A fireball ready to throw: one of this flyer's that has ended its flight, else a new one.
    Fireball* ReadyFireball();

    // Aims at the current waypoint from where the flyer is.
    void Aim();

    // Distance to the waypoint when the flyer last aimed at it.
    float aimed_distance = 0;
    // Flew past its waypoint: it steers for it until it touches it.
    bool lost = false;
    bool reported_no_fireball = false;
    // Thrown fireballs hide rather than go, and are thrown again: a flyer throws for the whole game.
    std::vector<Ref<Fireball>> fireballs;
};

// The rotation that looks along `direction` with no roll (pitch and yaw only); `fallback` for no direction.
glm::quat PitchYawLookRotation(const glm::vec3& direction, const glm::quat& fallback);

}  // namespace vantrel
