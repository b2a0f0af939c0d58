#pragma once
// The fireball every caster throws (the player, flying enemies, wizards): launched from its caster, it flies
// straight at constant speed, burns what it is meant to hit, and ends on ground of layer 23 or at the end of
// its life.
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/content/SceneBuilder.h"
#include "platform/scene/Behaviour.h"

namespace vantrel {

class Fireball : public Behaviour {
public:
    // Touching anything on this layer ends the flight.
    static constexpr int StopLayer = 23;
    // Seconds a fireball flies on after a hit.
    static constexpr float HideDelay = 0.3f;

    // Launch offset along the fireball's own axes; also its local position after a hide that keeps it.
    glm::vec3 start_local_pos{0.0f};
    Ref<Transform> target;
    int damage = 10;
    float speed = 20;
    // Seconds of flight.
    float TTL = 3;
    float life_time = 0;
    // Hiding destroys it; otherwise hiding deactivates it for another cast.
    bool destroy = true;
    std::string fireSound = "fireball";

    void Visit(Fields& f) override;
    void ReserveRoom() override;

    // Aimed at where the target is now, from the caster; keeps the template's damage.
    void Cast(Transform* targ, Transform& caster);
    // Straight ahead along the caster's facing, with this damage. It burns the first living creature it
    // touches, never its caster.
    void Cast(Transform& caster, int damage);
    void Hide();

    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Who threw it; null for a fireball placed in the scene.
    Transform* Caster() const { return caster.get(); }

    // A fireball for `caster` to throw: the first of `kept` that has ended its flight, else a new copy of the
    // template (added to `kept`, and kept rather than destroyed when it hides), facing as the caster does.
    // Null when the template has no Fireball.
    static Fireball* Ready(std::vector<Ref<Fireball>>& kept, const Asset<Prefab>& from,
                           const Transform& caster);

private:
    void Launch(Transform& from);
    bool Accepts(Collider& other);
    void Hit(Collider& other);
    // Counts colliders of the object now inside the volume; true for the first.
    bool Entered(GameObject& obj);

    Ref<Transform> caster;
    // Objects touching the volume and how many of their colliders do: one hit per entry of an object, however
    // many colliders it has.
    std::vector<std::pair<Ref<GameObject>, int>> inside;
};

}  // namespace vantrel
