#pragma once
// A trigger volume that fills the ground around it with pooled objects each time the player enters it, and
// gives them all back when the player leaves.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/MonoPull.h"
#include "platform/base/Event.h"
#include "platform/scene/Behaviour.h"

namespace vantrel {

class NPCBehaviour;

class SpawnZone : public Behaviour {
public:
    // Height above the zone from which the placement ray starts, and how far down it reaches.
    static constexpr float _aux_height = 100.0f;
    static constexpr float PlacementRayLength = 500.0f;
    static constexpr float AttachRayLength = 3000.0f;

    // Objects placed at each entry of the player.
    int max_objects = 5;
    float respawn_cd = 0;
    float activate_radius = 0;
    float spawn_radius = 10;
    // Bit per layer that the placement ray may hit.
    int layer_mask = -1;
    std::vector<std::string> allowed_objects_keys;

    Ref<MonoPull> pull;
    std::vector<Ref<GameObject>> objects_spawned;

    void Visit(Fields& f) override;
    void ReserveRoom() override;
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void Spawn();
    void Clear();
    // A point of the ground under the disc around the zone; the world origin when the ray finds none.
    glm::vec3 GetRndSpawnPosition() const;
    // A key of allowed_objects_keys, chosen uniformly; empty when there is none.
    std::string GetRndObject() const;
    // Moves the zone onto the ground below it, or above it when there is none below.
    void AttachToGround();

private:
    static bool IsPlayer(const Collider& other);
    MonoPull* Pool();
    void ReadyCreature(NPCBehaviour& npc);
    // Its handlers on the creature's events; they act once this zone has placed the creature.
    void Wire(NPCBehaviour& npc, const Ref<GameObject>& object);
    bool Placed(const Ref<GameObject>& object) const;

    // Creatures whose death and removal this zone listens to: once per object, however often the pool hands
    // it out again. The pool's creatures of its keys are wired when the zone starts, so that placing one in
    // play takes no heap; the handlers act only from the first time this zone places it.
    struct Wiring {
        Ref<GameObject> obj;
        bool placed = false;
    };
    std::vector<Wiring> wired;
    SubscriptionSet subscriptions;
};

}  // namespace vantrel
