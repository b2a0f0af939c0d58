#pragma once
// Watches one group of wizards placed in the world: the group is shown only while the player is inside the
// spawn's trigger volume, and each wizard that dies comes back to its starting spot respawn_time seconds
// later.
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "creatures/NPCBehaviour.h"
#include "platform/base/Event.h"
#include "platform/scene/Behaviour.h"

namespace vantrel {

class Collider;

class WizardsSpawn : public Behaviour {
public:
    // A dead wizard waiting to come back.
    class RespawnNode {
    public:
        Ref<NPCBehaviour> obj;
        float max_time = 0;
        // Raised when Time is set past max_time.
        Event<RespawnNode&> OnComplete;

        float Time() const { return time; }
        void SetTime(float value);

    private:
        float time = 0;
    };

    std::vector<Ref<NPCBehaviour>> wizards;
    // Seconds from a wizard's death to its return; never negative.
    float respawn_time = 10;
    // Holds the group; shown while the player is inside.
    Ref<GameObject> parent;
    // Each wizard's starting position, by its index in wizards.
    std::vector<glm::vec3> positions;
    // The dead waiting to return, in order of death.
    std::vector<std::shared_ptr<RespawnNode>> resp_list;

    void Visit(Fields& f) override;
    void Awake() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void WizardDie(NPCBehaviour& wizard);
    void Respawn(RespawnNode& obj);

    // The player is inside the volume now.
    bool PlayerInside() const { return player_colliders > 0; }

private:
    SubscriptionSet deaths;
    std::vector<Subscription> node_subscriptions;
    // The player's colliders inside the volume: shown from the first to enter until the last has left.
    int player_colliders = 0;
};

}  // namespace vantrel
