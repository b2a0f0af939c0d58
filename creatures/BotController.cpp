/*
 * Keeps creatures around the player: on a timer it returns distant ones to the pool and places a
 * new one on allowed ground in a ring about the player. Init must run first, since it takes the
 * pool, starts the timer, maps ground layers to creature sets and prepares nodes. Spawn moves a
 * node from spare_nodes, or a newly made one, into all_inited_npc, which owns it from then on;
 * objects_spawned holds bare pointers to the nodes that are out. Events of the creatures come back
 * through the handlers set in Wire.
 */
#include "creatures/BotController.h"

#include <algorithm>

#include "creatures/NPCBehaviour.h"
#include "creatures/NoSpawnGround.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "player/PlayerController.h"

namespace vantrel {

VANTREL_COMPONENT(BotController);

glm::vec3 BotController::NPCNode::position() const {
    return obj ? obj->transform().position() : glm::vec3(0.0f);
}

void BotController::Visit(Fields& f) {
    f("max_spawn_radius", max_spawn_radius);
    f("min_spawn_radius", min_spawn_radius);
    f("destroy_radius_sqr", destroy_radius_sqr);
    f("max_objects", max_objects);
    f("respawn_cd", respawn_cd);
    f("layer_mask", layer_mask);
    f("setOfBot", setOfBot);
}

void BotController::Init() {
    Instance = this;
    // This list points at nodes owned by all_inited_npc, so both are emptied together and no
    // pointer outlives its node.
    objects_spawned.clear();
    all_inited_npc.clear();
    pull = MonoPull::Instance;
    if (!pull) Log::Error(Str("BotController ", gameObject().Path(), ": no pool; no creature will spawn"));
    player = PlayerTransform();

    StopRoutines("cr_SpawnCD");
    StartRoutine("cr_SpawnCD", cr_SpawnCD());

    // The map and currentBotSet point into setOfBot, so a change to that vector needs another Init
    // before the next spawn.
    botSetDictionary.clear();
    currentBotSet = nullptr;
    for (const BotSet& set : setOfBot) {
        if (!set.objectWithAllowedLayer) {
            Log::Error(
                Str("BotController ", gameObject().Path(), ": a creature set names no ground; ignored"));
            continue;
        }
        int layer = set.objectWithAllowedLayer->layer();
        if (!botSetDictionary.emplace(layer, &set).second)
            Log::Warning(Str("BotController ", gameObject().Path(), ": two creature sets for ground layer ",
                             layer, "; the first is used"));
    }
    PrepareNodes();
}

void BotController::Wire(NPCNode& node) {
    NPCBehaviour& npc = *node.npc;
    // The handlers capture the node's address. Nodes are held by unique_ptr, so moving one between
    // lists leaves that address valid; storing nodes by value would break it.
    NPCNode* self = &node;
    node.subscriptions += npc.OnDestroy.Subscribe([this, self](NPCBehaviour& sender) {
        // A prepared node is wired before its creature is first spawned; until Spawn sets inited,
        // its events are ignored.
        if (self->inited) OnNPCDestroy(sender);
    });
    node.subscriptions += npc.OnDeath.Subscribe([this, self](NPCBehaviour& sender) {
        if (self->inited) OnNPCDie(sender);
    });
    node.subscriptions += npc.OnEat.Subscribe([this, self](Food& sender) {
        if (self->inited) OnNPCEaten(sender);
    });
}

// Builds and wires a node for each pooled creature ahead of time, so that Spawn can usually take
// one from spare_nodes instead of allocating and subscribing during play.
void BotController::PrepareNodes() {
    spare_nodes.clear();
    if (!pull) return;
    std::vector<std::string_view> keys;
    for (const BotSet& set : setOfBot) keys.insert(keys.end(), set.keys.begin(), set.keys.end());
    pull->ForEachOwned(keys, [this](std::string_view key, const MonoPull::PullNode& pooled) {
        GameObject* obj = pooled.obj.get();
        NPCBehaviour* npc = obj ? obj->GetComponent<NPCBehaviour>() : nullptr;
        if (!npc) return;
        auto node = std::make_unique<NPCNode>();
        node->obj = obj;
        node->pull_key = std::string(key);
        node->npc = npc;
        Wire(*node);
        npc->WireAnimationEvents();
        spare_nodes.push_back(std::move(node));
    });
    all_inited_npc.reserve(spare_nodes.size());
    // The timer can bring the list to max_objects + 1, so with a limit of 10 there is room for 12:
    // those 11 and one more from a direct Spawn.
    objects_spawned.reserve(size_t(std::max(0, max_objects)) + 2);
}

Transform* BotController::PlayerTransform() {
    // The cached transform is used while it exists; once it is gone the scene is searched again,
    // first for a PlayerController and then for the tag.
    if (player) return player.get();
    if (PlayerController* p = PlayerController::OfScene()) {
        player = &p->transform();
    } else if (GameObject* tagged = GameObject::FindWithTag("Player")) {
        player = &tagged->transform();
    }
    return player.get();
}

Routine BotController::cr_SpawnCD() {
    co_await WaitForSeconds(respawn_cd);
    for (;;) {
        // Recycling comes first so that places freed by distant creatures count in the same round.
        Recycle();
        // The test still passes at the limit itself: with max_objects 10 and 10 creatures out, an
        // eleventh is spawned.
        if (int(objects_spawned.size()) <= max_objects) Spawn("");
        co_await WaitForSeconds(respawn_cd);
    }
}

float BotController::SqrDistanceToPlayer(const glm::vec3& position) const {
    if (!player) return 0;
    glm::vec3 d = position - player->position();
    return glm::dot(d, d);
}

void BotController::Recycle() {
    if (!PlayerTransform()) return;
    // Each node once, including the one that moves up into a removed node's place.
    for (size_t i = 0; i < objects_spawned.size();) {
        NPCNode& node = *objects_spawned[i];
        if (!node.obj || !node.npc) {
            // Destroyed behind the pool's back: nothing left to return.
            objects_spawned.erase(objects_spawned.begin() + std::ptrdiff_t(i));
            continue;
        }
        // The radius is compared squared, so 10000 means 100 units. A creature with dontDestroy
        // set stays out at any distance.
        if (SqrDistanceToPlayer(node.position()) > destroy_radius_sqr && !node.npc->dontDestroy) {
            ReturnInPull(node);
            continue;
        }
        ++i;
    }
}

// Draws random points in the ring between the two radii and casts a ray down at each until one
// lands on allowed, dry ground. Success also leaves that ground's creature set in currentBotSet,
// which GetRndObject reads next.
glm::vec3 BotController::GetRndSpawnPosition(bool& error) {
    error = false;
    Transform* around = PlayerTransform();
    int budget = SpawnDrawBudget;
    for (;;) {
        glm::vec2 p = Random::InsideUnitCircle() * max_spawn_radius;
        // Every draw costs budget, including those too close to the player, so the loop ends even
        // if min_spawn_radius is not below max_spawn_radius. A budget of 10 tests at most 9
        // points.
        if (--budget <= 0 || !around) {
            error = true;
            return glm::vec3(0.0f);
        }
        // With a minimum of 20, the point (12, 16) gives 144 + 256 = 400, which is not beyond 400,
        // so it is drawn again.
        if (p.x * p.x + p.y * p.y <= min_spawn_radius * min_spawn_radius) continue;
        glm::vec3 origin = around->position() + glm::vec3(p.x, _aux_height, p.y);
        RaycastHit hit;
        bool found =
            Physics::Raycast(origin, glm::vec3(0, -1, 0), GroundRayLength, hit, uint32_t(layer_mask));
        // A rejected candidate like bare ground without a set: the same budget draws again.
        if (found && UnderWater(hit.point)) continue;
        if (AllowedSetOfBots(found, hit)) return hit.point;
    }
}

bool BotController::UnderWater(const glm::vec3& point) {
    // Room for a crowded spot at once: a probe finding more than ever before would otherwise grow the list
    // in the middle of play.
    if (water_probe.capacity() < 32) water_probe.reserve(32);
    // Raising the centre by the radius rests the sphere on the point, so it probes from the ground
    // up to two radii above it. Triggers are included, so water made of a trigger volume is found
    // too.
    Physics::OverlapSphere(point + glm::vec3(0, WaterProbeRadius, 0), WaterProbeRadius, water_probe,
                           Physics::AllLayers, QueryTriggers::Collide);
    return std::any_of(water_probe.begin(), water_probe.end(),
                       [](const Collider* c) { return NPCBehaviour::IsWater(*c); });
}

bool BotController::AllowedSetOfBots(bool hit_something, const RaycastHit& hit) {
    if (!hit_something || !hit.collider) return false;
    // A roof, a tree or a boulder shares the rock's layer, but nothing belongs up there.
    if (NoSpawnGround::Marks(hit.collider->gameObject())) return false;
    auto it = botSetDictionary.find(hit.collider->gameObject().layer());
    if (it == botSetDictionary.end()) return false;
    // The pick is kept as a side effect, so the set always belongs to the last ground accepted.
    currentBotSet = it->second;
    return true;
}

std::string BotController::GetRndObject() const {
    if (!currentBotSet || currentBotSet->keys.empty()) return {};
    return currentBotSet->keys[size_t(Random::Range(0, int(currentBotSet->keys.size())))];
}

BotController::NPCNode* BotController::NodeOf(const GameObject& obj) const {
    for (const auto& node : all_inited_npc)
        if (node->obj.get() == &obj) return node.get();
    return nullptr;
}

NPCBehaviour* BotController::Spawn(std::string key) {
    if (!pull) return nullptr;
    bool error = false;
    // A named key also needs an allowed spot: without one nothing is spawned and no object leaves
    // the pool.
    glm::vec3 spot = GetRndSpawnPosition(error);
    if (error) return nullptr;
    if (key.empty()) key = GetRndObject();
    if (key.empty()) {
        Log::Warning(Str("BotController ", gameObject().Path(), ": the ground's creature set has no keys"));
        return nullptr;
    }
    GameObject* obj = pull->Pop(key);
    if (!obj) return nullptr;
    obj->transform().SetPosition(spot);
    NPCBehaviour* npc = obj->GetComponent<NPCBehaviour>();
    if (!npc) {
        Log::Error(Str("BotController: pool key '", key, "' gives ", obj->Path(), ", which is no creature"));
        pull->Return(obj, key);
        return nullptr;
    }

    // An object the pool hands out again already has its node, so it is not wired twice. OnInit is
    // therefore raised once per node, OnSpawn at every spawn.
    NPCNode* node = NodeOf(*obj);
    if (!node) {
        std::unique_ptr<NPCNode> made;
        auto spare = std::find_if(spare_nodes.begin(), spare_nodes.end(), [&](const auto& n) {
            return n->obj.get() == obj && n->npc.get() == npc && n->pull_key == key;
        });
        if (spare != spare_nodes.end()) {
            made = std::move(*spare);
            spare_nodes.erase(spare);
        } else {
            made = std::make_unique<NPCNode>();
            made->obj = obj;
            made->pull_key = key;
            made->npc = npc;
            Wire(*made);
        }
        node = made.get();
        all_inited_npc.push_back(std::move(made));
        node->inited = true;
        OnInit.Invoke(*npc);
    }
    // Listed before Init and OnSpawn run, so an OnEat or OnDestroy raised inside them already
    // finds the node to return.
    objects_spawned.push_back(node);
    npc->Init();
    OnSpawn.Invoke(*npc);
    return npc;
}

void BotController::OnNPCDie(NPCBehaviour& sender) {
    // Death is only passed on. The body stays in objects_spawned and counts toward the limit until
    // it is eaten, destroyed or recycled.
    OnDeath.Invoke(sender);
}

void BotController::OnNPCEaten(Food& sender) {
    for (NPCNode* node : objects_spawned) {
        // The sender is the Food component, so the match goes by the object both share.
        if (node->obj.get() != &sender.gameObject()) continue;
        Ref<NPCBehaviour> npc = node->npc;
        // This erases from the vector being walked, so the loop must not continue after it.
        ReturnInPull(*node);
        if (npc) OnEated.Invoke(*npc);
        return;
    }
}

void BotController::OnNPCDestroy(NPCBehaviour& sender) {
    for (NPCNode* node : objects_spawned)
        if (node->npc.get() == &sender) {
            ReturnInPull(*node);
            return;
        }
}

void BotController::ReturnInPull(NPCNode& node) {
    // Taken off the list before the pool gets the object, so an event raised during the return
    // finds no entry and cannot return it twice. The node itself stays in all_inited_npc for its
    // next spawn.
    std::erase(objects_spawned, &node);
    if (pull && node.obj) pull->Return(node.obj.get(), node.pull_key);
}

void BotController::Clear() {
    std::vector<NPCNode*> out;
    // Swapping first leaves objects_spawned empty while objects go back, so a handler that changes
    // it cannot disturb this loop.
    out.swap(objects_spawned);
    for (NPCNode* node : out)
        if (pull && node->obj) pull->Return(node->obj.get(), node->pull_key);
}

std::vector<NPCBehaviour*> BotController::GetNPCWithNeededKey(std::string_view key) const {
    std::vector<NPCBehaviour*> found;
    for (const auto& node : all_inited_npc)
        if (node->pull_key == key && node->npc && !node->npc->Dead()) found.push_back(node->npc.get());
    return found;
}

float BotController::DistanceToPlayer(const NPCBehaviour& npc) const {
    return player ? glm::distance(npc.transform().position(), player->position()) : 0.0f;
}

bool BotController::isMinDistanceWithPlayer(const NPCBehaviour& npc, std::string_view key) const {
    std::vector<NPCBehaviour*> candidates = GetNPCWithNeededKey(key);
    float nearest = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        float d = DistanceToPlayer(*candidates[i]);
        if (i == 0 || d < nearest) nearest = d;
    }
    // Exact equality works because both sides come from the same calculation. For distances 12, 7
    // and 9 only the creature at 7 passes; equal nearest ones all pass, and without a player every
    // distance is 0.
    return DistanceToPlayer(npc) == nearest;
}

NPCBehaviour* BotController::FindWithKey(std::string_view key) {
    // Refreshes the cached player, which the distance helpers read without looking for it
    // themselves.
    PlayerTransform();
    for (NPCBehaviour* candidate : GetNPCWithNeededKey(key))
        if (isMinDistanceWithPlayer(*candidate, key)) return candidate;
    // With no living match a new creature is spawned whatever max_objects says; the result is null
    // if that fails.
    return Spawn(std::string(key));
}

std::vector<NPCBehaviour*> BotController::GetSpawnedObjects() const {
    std::vector<NPCBehaviour*> out;
    out.reserve(objects_spawned.size());
    for (NPCNode* node : objects_spawned)
        if (node->npc) out.push_back(node->npc.get());
    return out;
}

}  // namespace vantrel
