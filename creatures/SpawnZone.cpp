/*
 * When a collider carrying the player's controller enters, the zone takes objects from the pool
 * and drops each at a random ground point; when it leaves, the zone returns those still out.
 * Creatures are also readied, and their events are handled through wiring that is made once per
 * object and kept between uses. objects_spawned holds what is out now, while wired remembers
 * creatures across visits.
 */
#include "creatures/SpawnZone.h"

#include <algorithm>

#include "creatures/BotController.h"
#include "creatures/NPCBehaviour.h"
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

VANTREL_COMPONENT(SpawnZone);

void SpawnZone::Visit(Fields& f) {
    f("max_objects", max_objects);
    f("respawn_cd", respawn_cd);
    f("activate_radius", activate_radius);
    f("spawn_radius", spawn_radius);
    f("layer_mask", layer_mask);
    f("allowed_objects_keys", allowed_objects_keys);
}

void SpawnZone::ReserveRoom() {
    // One entry of the player places max_objects.
    objects_spawned.reserve(size_t(std::max(0, max_objects)));
}

void SpawnZone::Start() {
    objects_spawned.clear();
    pull = MonoPull::Instance;
    if (!pull) return;
    pull->ForEachOwned(allowed_objects_keys, [this](std::string_view, const MonoPull::PullNode& pooled) {
        NPCBehaviour* npc = pooled.obj ? pooled.obj->GetComponent<NPCBehaviour>() : nullptr;
        const Ref<GameObject>& object = pooled.obj;
        // An object already wired is skipped, for instance when its key is listed twice; a second
        // set of handlers would report one death twice.
        if (!npc || std::any_of(wired.begin(), wired.end(), [&](const Wiring& w) { return w.obj == object; }))
            return;
        wired.push_back({object, false});
        Wire(*npc, object);
        npc->WireAnimationEvents();
    });
}

bool SpawnZone::Placed(const Ref<GameObject>& object) const {
    for (const Wiring& w : wired)
        if (w.obj == object) return w.placed;
    return false;
}

MonoPull* SpawnZone::Pool() {
    // The pool is looked up again here in case there was none yet when Start ran.
    if (!pull) pull = MonoPull::Instance;
    return pull.get();
}

bool SpawnZone::IsPlayer(const Collider& other) {
    return other.GetComponent<PlayerController>() != nullptr;
}

void SpawnZone::OnTriggerEnter(Collider& other) {
    if (!IsPlayer(other)) return;
    for (int i = 0; i < max_objects; ++i) Spawn();
}

void SpawnZone::OnTriggerExit(Collider& other) {
    if (IsPlayer(other)) Clear();
}

std::string SpawnZone::GetRndObject() const {
    if (allowed_objects_keys.empty()) return {};
    // A key listed twice is twice as likely to be drawn.
    return allowed_objects_keys[size_t(Random::Range(0, int(allowed_objects_keys.size())))];
}

void SpawnZone::Spawn() {
    MonoPull* pool = Pool();
    if (!pool) {
        Log::Error(Str("SpawnZone ", gameObject().Path(), ": no pool to take objects from"));
        return;
    }
    glm::vec3 position = GetRndSpawnPosition();
    std::string key = GetRndObject();
    if (key.empty()) return;
    GameObject* obj = pool->Pop(key);
    // A failed draw is not retried, so one entry may place fewer than max_objects.
    if (!obj) return;
    obj->transform().SetPosition(position);
    objects_spawned.emplace_back(obj);
    if (NPCBehaviour* npc = obj->GetComponent<NPCBehaviour>()) ReadyCreature(*npc);
}

// A pooled creature comes out of the pool as it went in (dead, or with no health at all the first time): it is
// readied as the population readies its own, and its death reaches the population's listeners (the kill
// reward, the missions) like any other. A corpse that is eaten or has lain its time goes back to the pool.
void SpawnZone::ReadyCreature(NPCBehaviour& npc) {
    npc.Init();
    Ref<GameObject> object = &npc.gameObject();
    // A creature wired at the start only needs its flag raised; one that the pool handed out
    // without such wiring gets its handlers below.
    for (Wiring& w : wired)
        if (w.obj == object) {
            w.placed = true;
            return;
        }
    wired.push_back({object, true});
    Wire(npc, object);
}

void SpawnZone::Wire(NPCBehaviour& npc, const Ref<GameObject>& object) {
    Ref<SpawnZone> self = this;
    subscriptions.Add(npc.OnDeath.Subscribe([self, object](NPCBehaviour& dead) {
        if (self && self->Placed(object) && BotController::Instance) BotController::Instance->OnNPCDie(dead);
    }));
    auto leave = [self, object](auto&) {
        if (!self || !object || !self->Placed(object)) return;
        auto& placed = self->objects_spawned;
        // Being in objects_spawned is what entitles the zone to return an object. If a corpse is
        // eaten and its removal is raised later, the second call finds no entry and does nothing.
        auto it = std::find(placed.begin(), placed.end(), object);
        if (it == placed.end()) return;
        // The entry goes before the object is returned, so a later Clear cannot return it again.
        placed.erase(it);
        if (MonoPull* pool = self->Pool()) pool->Return(object.get());
    };
    subscriptions.Add(npc.OnDestroy.Subscribe(leave));
    subscriptions.Add(npc.OnEat.Subscribe(leave));
}

void SpawnZone::Clear() {
    MonoPull* pool = Pool();
    for (Ref<GameObject>& obj : objects_spawned)
        if (obj && pool) pool->Return(obj.get());
    // The list is emptied even when there is no pool to take the objects back.
    objects_spawned.clear();
}

glm::vec3 SpawnZone::GetRndSpawnPosition() const {
    glm::vec2 p = Random::InsideUnitCircle() * spawn_radius;
    // The disc's two coordinates become x and z. With the zone at height 20 the ray starts at 120
    // and reaches down to -380.
    glm::vec3 origin = transform().position() + glm::vec3(p.x, _aux_height, p.y);
    RaycastHit hit;
    if (Physics::Raycast(origin, glm::vec3(0, -1, 0), PlacementRayLength, hit, uint32_t(layer_mask)))
        return hit.point;
    return glm::vec3(0.0f);
}

void SpawnZone::AttachToGround() {
    glm::vec3 from = transform().position();
    RaycastHit hit;
    // The upward ray is cast only if the downward one misses; if both miss, the zone stays put.
    if (Physics::Raycast(from, glm::vec3(0, -1, 0), AttachRayLength, hit, uint32_t(layer_mask)) ||
        Physics::Raycast(from, glm::vec3(0, 1, 0), AttachRayLength, hit, uint32_t(layer_mask)))
        transform().SetPosition(hit.point);
}

}  // namespace vantrel
