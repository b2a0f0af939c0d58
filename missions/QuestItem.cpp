/*
 * Start hooks this object's food and creature events up to the mission and population controllers.
 * The handlers look the controllers up when an event fires, so those may appear later than this
 * object or be absent.
 */
#include "missions/QuestItem.h"

#include "core/MainConroller.h"
#include "creatures/BotController.h"
#include "creatures/NPCBehaviour.h"
#include "creatures/PlacedNPC.h"
#include "missions/TaskController.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "player/Food.h"

namespace vantrel {

VANTREL_COMPONENT(QuestItem);

namespace {
// The controller linked from the running game comes first; the static instance is the fallback.
TaskController* Missions() {
    MainConroller* game = MainConroller::Instance.get();
    if (game && game->task_controller) return game->task_controller.get();
    return TaskController::Instance.get();
}
}  // namespace

void QuestItem::Start() {
    if (Food* food = GetComponent<Food>()) {
        // The handler keeps a reference it can test, because reporting the meal may already have
        // removed the object.
        Ref<GameObject> self = &gameObject();
        subscriptions += food->OnEat.Subscribe([self](Food& eaten) {
            if (TaskController* missions = Missions()) missions->ItemEated(eaten);
            if (self) Destroy(self.get());
        });
    }
    NPCBehaviour* npc = GetComponent<NPCBehaviour>();
    // A placed creature readies itself and relays its own death; a second relay would count every death twice.
    if (npc && GetComponent<PlacedNPC>()) return;
    if (npc) {
        npc->Init();
        subscriptions += npc->OnDeath.Subscribe([](NPCBehaviour& dead) {
            if (BotController* population = BotController::Instance.get()) population->OnNPCDie(dead);
        });
    }
}

}  // namespace vantrel
