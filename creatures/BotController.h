#pragma once
// The creatures around the player: a timed loop recycles the ones that strayed too far and spawns one at a
// time on a ring around the player, its kind chosen by the ground under the spot (never under water). It
// remembers every creature object it ever spawned, relays their deaths and eaten corpses, and finds creatures
// for the missions.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/MonoPull.h"
#include "platform/base/Event.h"
#include "platform/scene/Behaviour.h"

namespace vantrel {

class Collider;
class Food;
class NPCBehaviour;
struct RaycastHit;

// The creature kinds that may spawn on one kind of ground.
struct BotSet {
    // Its layer names the ground.
    Ref<GameObject> objectWithAllowedLayer;
    // Pool keys of the templates.
    std::vector<std::string> keys;
    // Kept with the data; the population does not read it.
    int density = 0;

    void Visit(Fields& f) {
        f("objectWithAllowedLayer", objectWithAllowedLayer);
        f("keys", keys);
        f("density", density);
    }
};

class BotController : public Behaviour {
public:
    // One per creature object the population ever spawned, kept however often the pool hands the object out.
    struct NPCNode {
        Ref<GameObject> obj;
        // The key of its first Pop.
        std::string pull_key;
        // Wired to the population's handlers.
        bool inited = false;
        Ref<NPCBehaviour> npc;
        SubscriptionSet subscriptions;

        NPCBehaviour* NPC() const { return npc.get(); }
        glm::vec3 position() const;
    };

    static inline Ref<BotController> Instance;

    // Height above the player from which the ground ray starts, and how far down it reaches.
    static constexpr float _aux_height = 1000.0f;
    static constexpr float GroundRayLength = 1500.0f;
    // Draws of a spawn spot per search.
    static constexpr int SpawnDrawBudget = 100;
    // The size of the probe that looks for water at a spot.
    static constexpr float WaterProbeRadius = 0.1f;

    float max_spawn_radius = 60;
    float min_spawn_radius = 30;
    // A squared distance.
    float destroy_radius_sqr = 8100;
    int max_objects = 10;
    float respawn_cd = 2;
    // Bit per layer that the ground ray may hit.
    int layer_mask = -1;
    std::vector<BotSet> setOfBot;

    Ref<MonoPull> pull;
    // Out in the world now, in spawn order; the nodes belong to all_inited_npc.
    std::vector<NPCNode*> objects_spawned;
    // Every creature object ever spawned, in first-spawn order; never shrinks.
    std::vector<std::unique_ptr<NPCNode>> all_inited_npc;
    Ref<Transform> player;
    // The set of the ground found by the last successful ground test; null before.
    const BotSet* currentBotSet = nullptr;
    // Sets by the layer of their ground.
    std::map<int, const BotSet*> botSetDictionary;

    Event<NPCBehaviour&> OnDeath;
    // A creature object was spawned for the first time.
    Event<NPCBehaviour&> OnInit;
    Event<NPCBehaviour&> OnSpawn;
    Event<NPCBehaviour&> OnEated;

    void Visit(Fields& f) override;

    // Called once by the game-scene controller, before any other use.
    void Init();
    // One creature of the key, or of a kind the ground allows for the empty key; null when no spot is found.
    NPCBehaviour* Spawn(std::string key);
    // The living creature with the key nearest to the player, else a fresh one; null when none can be
    // spawned.
    NPCBehaviour* FindWithKey(std::string_view key);
    // Every living creature ever spawned with the key, including those resting in the pool.
    std::vector<NPCBehaviour*> GetNPCWithNeededKey(std::string_view key) const;
    bool isMinDistanceWithPlayer(const NPCBehaviour& npc, std::string_view key) const;
    std::vector<NPCBehaviour*> GetSpawnedObjects() const;

    void OnNPCDie(NPCBehaviour& sender);
    void OnNPCEaten(Food& sender);
    void OnNPCDestroy(NPCBehaviour& sender);
    void ReturnInPull(NPCNode& node);
    void Clear();

    // A spot on the ring around the player whose ground has a set; error when the draws ran out.
    glm::vec3 GetRndSpawnPosition(bool& error);
    // A key of the current set, chosen uniformly; empty when it has none.
    std::string GetRndObject() const;
    bool AllowedSetOfBots(bool hit_something, const RaycastHit& hit);
    // The spot lies in a body of water: on a lake or river bed, say, which is ground like any other.
    bool UnderWater(const glm::vec3& point);

private:
    Routine cr_SpawnCD();
    void Recycle();
    // Its handlers on the creature's events; they act once the node is inited (spawned by the population).
    void Wire(NPCNode& node);
    // Readies nodes for the creatures resting in the pool under the sets' keys.
    void PrepareNodes();
    Transform* PlayerTransform();
    NPCNode* NodeOf(const GameObject& obj) const;
    float SqrDistanceToPlayer(const glm::vec3& position) const;
    float DistanceToPlayer(const NPCBehaviour& npc) const;

    std::vector<Collider*> water_probe;
    // Made at Init for every creature the pool holds under the sets' keys, so that a first spawn takes one
    // (its handlers already in) instead of building it in the middle of play. Not yet spawned: none of them
    // counts among all_inited_npc until its first spawn.
    std::vector<std::unique_ptr<NPCNode>> spare_nodes;
};

}  // namespace vantrel
