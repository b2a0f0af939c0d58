// The runner's dump section of the herd: the roster with each vantrel's state, the babies, the counts and
// what the player level allows. Null in a scene without a roster.
#include "allies/AlliesDump.h"

#include "allies/Ally.h"
#include "allies/AllyController.h"
#include "core/MainConroller.h"
#include "core/StaticData.h"
#include "creatures/NPCBehaviour.h"
#include "platform/automation/DumpSections.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

namespace {

Json AllyState(const Ally& a) {
    const glm::vec3 p = a.transform().position();
    Json entry{{"name", a.gameObject().name()},
               {"nickname", a.nickname},
               {"tamed", a.ally},
               {"child_flag", a.child_flag},
               {"state", a.StateName()},
               {"position", Json::array({p.x, p.y, p.z})},
               {"grounded", a.IsGrounded()}};
    // The key is written only while there is an enemy, so a reader must allow for its absence.
    if (a.enemy) entry["enemy"] = a.enemy->gameObject().name();
    return entry;
}

void WriteAllies(Json& section) {
    MainConroller* controller = MainConroller::Instance.get();
    AllyController* roster = controller ? controller->ally_controller.get() : nullptr;
    if (!roster) return;
    Json list = Json::array();
    for (size_t i = 0; i < roster->allies.size(); ++i) {
        const Ally* a = roster->allies[i].get();
        // An empty slot still gets an entry, with a null name and no state. With slot 1 of three
        // empty, the dump lists indexes 0, 1 and 2, and each index stays the position that the
        // saved list uses.
        Json entry = a ? AllyState(*a) : Json{{"name", Json()}};
        entry["index"] = i;
        list.push_back(entry);
    }
    Json babies = Json::array();
    // These come from a search of the scene and not from ChildCount, so the two can differ, for
    // instance when Init found an empty slot where a parent should be.
    for (const Ally* a : roster->Babies()) babies.push_back(AllyState(*a));
    const AllyInfo& info = StaticData::ally_info;
    // The counts and limits come from memory, while TamedAllies is the stored text, unparsed.
    // Pieces that Parse would skip therefore still show here, and a store that disagrees with the
    // live roster can be seen by comparing them.
    section = Json{{"roster", list},
                   {"babies", babies},
                   {"AllyCount", info.AllyCount()},
                   {"ChildCount", info.ChildCount()},
                   {"AllyCapacity", info.AllyCapacity()},
                   {"ChildCapacity", info.ChildCapacity()},
                   {"AllyAllowed", info.AllyAllowed()},
                   {"ChildAllowed", info.ChildAllowed()},
                   {"NextAllyLevel", info.NextAllyLevel()},
                   {"NextChildLevel", info.NextChildLevel()},
                   {"TamedAllies", PlayerPrefs::GetString(AllyController::TamedAlliesKey, "")}};
}

}  // namespace

void AddAlliesDumpSections(DumpSections& dumps) {
    // Only the function is handed over; nothing of the scene is read at this point.
    dumps.Add("allies", WriteAllies);
}

}  // namespace vantrel
