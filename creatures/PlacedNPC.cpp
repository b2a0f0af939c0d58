/*
 * At the start it finds the creature on its own object, settles it on the ground, readies it and
 * then subscribes to its events. Death is passed to the population, while being eaten or removed
 * switches the object off. Without a creature it stops before any of this.
 */
#include "creatures/PlacedNPC.h"

#include "creatures/BotController.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace vantrel {

VANTREL_COMPONENT(PlacedNPC);

void PlacedNPC::Visit(Fields& f) {
    f("ground_mask", ground_mask);
}

void PlacedNPC::Start() {
    npc = GetComponent<NPCBehaviour>();
    if (!npc) {
        Log::Warning(Str(gameObject().Path(), ": PlacedNPC without an NPCBehaviour does nothing"));
        return;
    }
    if (ground_mask != 0 && !SettleOnGround())
        Log::Warning(
            Str(gameObject().Path(), ": no ground under the placed creature; it stays where it was put"));
    npc->Init();
    // The population never spawned it, so it relays the death itself: the kill reward and the missions hear
    // of it through the population like any other.
    subscriptions.Add(npc->OnDeath.Subscribe([](NPCBehaviour& dead) {
        if (BotController::Instance) BotController::Instance->OnNPCDie(dead);
    }));
    // The handlers keep a reference and test it when they run, since the event may come long after
    // the start.
    Ref<GameObject> self = &gameObject();
    auto leave = [self](auto&) {
        if (self) self->SetActive(false);
    };
    subscriptions.Add(npc->OnDestroy.Subscribe(leave));
    subscriptions.Add(npc->OnEat.Subscribe(leave));
}

bool PlacedNPC::SettleOnGround() {
    glm::vec3 at = transform().position();
    RaycastHit hit;
    // The ray starts Reach above and runs twice that: placed at height 20, it searches from 320
    // down to -280, and the highest surface wins.
    if (!Physics::Raycast(at + glm::vec3(0, Reach, 0), glm::vec3(0, -1, 0), 2 * Reach, hit,
                          uint32_t(ground_mask)))
        return false;
    transform().SetPosition(hit.point);
    Physics::SyncTransforms();
    return true;
}

}  // namespace vantrel
