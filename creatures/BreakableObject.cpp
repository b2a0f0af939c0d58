#include "creatures/BreakableObject.h"

#include "core/MainConroller.h"
#include "core/Sounder.h"
#include "missions/TaskController.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "player/Food.h"

namespace vantrel {

VANTREL_COMPONENT(BreakableObject);

void BreakableObject::Visit(Fields& f) {
    f("taskKey", taskKey);
    f("destrucitonForce", destrucitonForce);
}

void BreakableObject::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player") || blocked) return;
    blocked = true;
    Rigidbody& body = gameObject().AddComponent<Rigidbody>();
    rb = &body;
    body.SetIsKinematic(false);
    body.SetUseGravity(true);
    // Away from the player, so the pieces fly off the way the player pushed them; straight up when the
    // player stands at its very centre.
    glm::vec3 away = transform().position() - other.transform().position();
    float length = glm::length(away);
    glm::vec3 direction = length > 1e-4f ? away / length : glm::vec3(0, 1, 0);
    body.AddForce(direction * destrucitonForce, ForceMode::Impulse);
    if (Sounder::Instance) Sounder::Instance->Play(BreakSound);
    IncrementQuestItem();
}

void BreakableObject::IncrementQuestItem() {
    // A meal that never was: a record with just the key, for the mission controller's ItemEated (which
    // counts it for an Eat task with that key).
    Food item;
    item.enable_to_eat = true;
    item.task_keys = {taskKey};
    MainConroller* game = MainConroller::Instance.get();
    if (game && game->task_controller) game->task_controller->ItemEated(item);
}

}  // namespace vantrel
