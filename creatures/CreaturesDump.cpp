// The runner's dump sections of the creatures: every creature that has been in play (the flyers too), the
// population, and the fireballs in flight.
#include "creatures/CreaturesDump.h"

#include <string>

#include "creatures/Airvantrel.h"
#include "creatures/BotController.h"
#include "creatures/Fireball.h"
#include "creatures/NPCBehaviour.h"
#include "creatures/Wizard.h"
#include "platform/automation/DumpSections.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneWalk.h"
#include "platform/scene/Transform.h"
#include "player/PlayerController.h"

namespace vantrel {

namespace {
template <class E>
std::string NameOf(E value) {
    size_t i = size_t(value);
    const auto& names = EnumNames<E>::names;
    return i < names.size() ? std::string(names[i]) : std::to_string(int(value));
}

// The key the population spawned it under, else its first mission key.
std::string KeyOf(const NPCBehaviour& npc) {
    if (BotController* population = BotController::Instance.get())
        for (const auto& node : population->all_inited_npc)
            if (node->npc.get() == &npc) return node->pull_key;
    return npc.task_keys.empty() ? std::string() : npc.task_keys.front();
}
Json Position(const Transform& t) {
    glm::vec3 p = t.position();
    return {p.x, p.y, p.z};
}

// What an object in a fireball's story is: "Player", "Airvantrel", "Wizard", another creature's type, or
// "Object" for anything else; null for none.
Json KindOf(const Transform* t) {
    if (!t) return nullptr;
    const GameObject& obj = t->gameObject();
    if (obj.GetComponent<PlayerController>()) return "Player";
    if (obj.GetComponent<Airvantrel>()) return "Airvantrel";
    if (const NPCBehaviour* npc = obj.GetComponent<NPCBehaviour>()) return NameOf(npc->npc_type);
    return "Object";
}
}  // namespace

// Found by walking the scenes, listed in the order they woke: the placed ones as their scene starts, the
// spawned ones as they first come out of the pool, the flyers after the walkers.
static void WriteNpcs(Json& section) {
    section = Json::array();
    for (const NPCBehaviour* found : WokenComponents<NPCBehaviour>()) {
        const NPCBehaviour& npc = *found;
        section.push_back({{"name", npc.gameObject().name()},
                           {"kind", dynamic_cast<const Wizard*>(&npc) ? "Wizard" : "NPCBehaviour"},
                           {"key", KeyOf(npc)},
                           {"type", NameOf(npc.npc_type)},
                           {"state", NameOf(npc.state)},
                           {"hp", npc.hp},
                           {"max_hp", npc.max_hp},
                           {"position", Position(npc.transform())},
                           {"active", npc.gameObject().activeInHierarchy()},
                           {"dead", npc.Dead()},
                           {"edible", npc.enable_to_eat}});
    }
    // The flyers have no health and never die; "waypoint" is the index of the point they are flying to.
    for (const Airvantrel* found : WokenComponents<Airvantrel>()) {
        const Airvantrel& flyer = *found;
        section.push_back({{"name", flyer.gameObject().name()},
                           {"kind", "Airvantrel"},
                           {"key", "Airvantrel"},
                           {"type", NameOf(NPCType::vantrel)},
                           {"state", "Patrol"},
                           {"hp", 0},
                           {"max_hp", 0},
                           {"position", Position(flyer.transform())},
                           {"active", flyer.gameObject().activeInHierarchy()},
                           {"dead", false},
                           {"edible", false},
                           {"waypoint", flyer.WaypointIndex()},
                           {"waypoints", flyer.way_points.size()},
                           {"attack_range", flyer.attack_range},
                           {"cd", flyer.cd}});
    }
}

// The fireballs in flight.
static void WriteFireballs(Json& section) {
    section = Json::array();
    for (const Fireball* found : WokenComponents<Fireball>()) {
        const Fireball& ball = *found;
        if (!ball.gameObject().activeInHierarchy()) continue;
        section.push_back({{"caster", KindOf(ball.Caster())},
                           {"position", Position(ball.transform())},
                           {"target", KindOf(ball.target.get())},
                           {"damage", ball.damage},
                           {"life_time", ball.life_time}});
    }
}

// Null outside a scene with a population.
static void WritePopulation(Json& section) {
    BotController* population = BotController::Instance.get();
    if (!population) return;
    section =
        Json{{"spawned", population->objects_spawned.size()}, {"known", population->all_inited_npc.size()}};
}

void AddCreaturesDumpSections(DumpSections& dumps) {
    dumps.Add("npcs", WriteNpcs);
    dumps.Add("population", WritePopulation);
    dumps.Add("fireballs", WriteFireballs);
}

}  // namespace vantrel
