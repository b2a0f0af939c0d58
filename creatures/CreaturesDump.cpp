// The runner's dump sections of the creatures: every creature that has been in play, and the population.
#include "creatures/CreaturesDump.h"

#include <string>

#include "creatures/BotController.h"
#include "creatures/NPCBehaviour.h"
#include "platform/automation/DumpSections.h"
#include "platform/scene/GameObject.h"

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
}  // namespace

static void WriteNpcs(Json& section) {
    section = Json::array();
    for (const Ref<NPCBehaviour>& ref : NPCBehaviour::Known()) {
        const NPCBehaviour& npc = *ref;
        glm::vec3 p = npc.transform().position();
        section.push_back({{"name", npc.gameObject().name()},
                           {"key", KeyOf(npc)},
                           {"type", NameOf(npc.npc_type)},
                           {"state", NameOf(npc.state)},
                           {"hp", npc.hp},
                           {"max_hp", npc.max_hp},
                           {"position", {p.x, p.y, p.z}},
                           {"active", npc.gameObject().activeInHierarchy()},
                           {"dead", npc.Dead()},
                           {"edible", npc.enable_to_eat}});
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
}

}  // namespace vantrel
