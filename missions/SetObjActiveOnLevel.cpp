/*
 * Switches the per-mission containers and answers questions about the current one. Awake runs
 * Init, which turns the right container on; the key searches, GetRadius and TeleportFollowNPC then
 * go through Container, which reads StaticData::MissionLevel afresh at each call. A level outside
 * the list gives no container, and these lookups then return null, false or a default radius.
 * GetPointTarget differs: it takes the mission number as an argument and searches tagged scene
 * objects instead.
 */
#include "missions/SetObjActiveOnLevel.h"

#include "core/StaticData.h"
#include "creatures/FollwingAnimals.h"
#include "creatures/NPCBehaviour.h"
#include "creatures/NPCDance.h"
#include "missions/TaskController.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/physics/CapsuleCollider.h"
#include "player/PlayerController.h"

namespace vantrel {

VANTREL_COMPONENT(SetObjActiveOnLevel);

void SetObjActiveOnLevel::Visit(Fields& f) {
    f("setActiveObj", setActiveObj);
    f("setInactiveObj", setInactiveObj);
}

void SetObjActiveOnLevel::Awake() { Init(); }

// The order decides the result for shared objects. With level 2 and three entries, all three go
// off first and entry 2 comes on last, so an object listed under several levels still ends up on.
// A level outside the list leaves every container off.
void SetObjActiveOnLevel::Init() {
    int m = StaticData::MissionLevel;
    for (Ref<GameObject>& container : setActiveObj)
        if (container) container->SetActive(false);
    if (m >= 0 && size_t(m) < setActiveObj.size() && setActiveObj[size_t(m)]) setActiveObj[size_t(m)]->SetActive(true);
    // Runs after the switching on, so an object that stands in both lists for this level ends up
    // hidden.
    if (m >= 0 && size_t(m) < setInactiveObj.size() && setInactiveObj[size_t(m)])
        setInactiveObj[size_t(m)]->SetActive(false);
}

GameObject* SetObjActiveOnLevel::Container() const {
    int m = StaticData::MissionLevel;
    if (m < 0 || size_t(m) >= setActiveObj.size()) return nullptr;
    return setActiveObj[size_t(m)].get();
}

// Objects with NPCDance are preferred: NPCBehaviour objects become candidates only when the
// container holds no NPCDance at all. Each candidate is then tested for both, so a dancer can also
// match through the task_keys of an NPCBehaviour on the same object. The first match wins.
Transform* SetObjActiveOnLevel::FindInMissiongOjectsNPCWithKey(const std::string& key) {
    GameObject* c = Container();
    if (!c) return nullptr;
    Log::Info(Str(c->name(), " mOject"));
    Log::Info(Str("npcArr", c->name()));
    std::vector<Transform*> candidates;
    for (NPCDance* dance : c->GetComponentsInChildren<NPCDance>()) candidates.push_back(&dance->transform());
    if (candidates.empty())
        for (NPCBehaviour* npc : c->GetComponentsInChildren<NPCBehaviour>()) candidates.push_back(&npc->transform());
    Log::Info(Str("npcArr   = ", candidates.size()));
    for (Transform* t : candidates) {
        NPCDance* dance = t->GetComponent<NPCDance>();
        if (dance && dance->Key == key) return t;
        NPCBehaviour* npc = t->GetComponent<NPCBehaviour>();
        if (!npc) continue;
        Log::Info(Str("b = ", npc->gameObject().name()));
        Log::Info(Str("key = ", npc->task_keys.empty() ? std::string() : npc->task_keys.front()));
        for (const std::string& k : npc->task_keys)
            if (k == key) return t;
    }
    return nullptr;
}

bool SetObjActiveOnLevel::FindWhitKey(const std::string& key) {
    GameObject* c = Container();
    if (!c) return false;
    for (NPCDance* dance : c->GetComponentsInChildren<NPCDance>())
        if (dance->Key == key) {
            Log::Info("Whale");
            return true;
        }
    return false;
}

// The base size is the first capsule's height times its x scale: height 4 at scale 1.5 gives 6. If
// a dancer carries the key "Whale", a lone dancer halves that to 3, while several give the
// capsule's plain radius. Without a capsule the answer is 5.
float SetObjActiveOnLevel::GetRadius() {
    GameObject* c = Container();
    CapsuleCollider* capsule = c ? c->GetComponentInChildren<CapsuleCollider>() : nullptr;
    if (!capsule) return 5;
    float hs = capsule->height() * capsule->transform().localScale().x;
    if (!FindWhitKey("Whale")) return hs;
    if (c->GetComponentsInChildren<NPCDance>().size() == 1) return hs * 0.5f;
    return capsule->radius();
}

Transform* SetObjActiveOnLevel::GetPointTarget(int Mission) {
    std::vector<GameObject*> mothers = GameObject::FindGameObjectsWithTag("Mother");
    GameObject* chosen = nullptr;
    std::string number = std::to_string(Mission);
    for (GameObject* mother : mothers)
        if (mother->name().find(number) != std::string::npos) {
            chosen = mother;
            break;
        }
    Log::Info(Str("Mothers: ", mothers.size(), ", chosen: ", chosen ? chosen->Path() : std::string("none")));
    if (!chosen) return nullptr;
    // A side effect of the lookup: the mission's container is renamed, for mission 7 to " (7)
    // Bring", but only once a target was found.
    if (Mission >= 0 && size_t(Mission) < setActiveObj.size() && setActiveObj[size_t(Mission)])
        setActiveObj[size_t(Mission)]->SetName(Str(" (", Mission, ") Bring"));
    return &chosen->transform();
}

void SetObjActiveOnLevel::TeleportFollowNPC() {
    GameObject* c = Container();
    FollwingAnimals* follower = c ? c->GetComponentInChildren<FollwingAnimals>() : nullptr;
    PlayerController* player = PlayerController::Instance.get();
    if (!follower || !player) return;
    float radius = TaskController::Instance ? TaskController::Instance->Current_task().radius : 0;
    glm::vec3 at = player->transform().position();
    // Two zone radii from the player along world z, so a radius of 10 puts the follower 20 units
    // away; without a TaskController the radius is 0.
    follower->transform().SetPosition(at + glm::vec3(0, 0, 2 * radius));
    follower->transform().LookAt(at);
}

void SetObjActiveOnLevel::DestroyObjByName(GameObject& root, const std::vector<std::string>& names) {
    // Each hit is destroyed before the next name is looked up; names without a match are skipped.
    for (const std::string& name : names)
        if (Transform* t = root.transform().Find(name)) DestroyImmediate(&t->gameObject());
}

}  // namespace vantrel
