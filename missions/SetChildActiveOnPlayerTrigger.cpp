#include "missions/SetChildActiveOnPlayerTrigger.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/physics/Collider.h"

namespace vantrel {

VANTREL_COMPONENT(SetChildActiveOnPlayerTrigger);

void SetChildActiveOnPlayerTrigger::Start() {
    const auto& children = gameObject().children();
    child = children.empty() ? nullptr : children.front().get();
}

// By the object's name, not its tag: only the player's own body counts.
void SetChildActiveOnPlayerTrigger::OnTriggerEnter(Collider& other) {
    if (other.gameObject().name() == "Player" && child) child->SetActive(true);
}

void SetChildActiveOnPlayerTrigger::OnTriggerExit(Collider& other) {
    if (other.gameObject().name() == "Player" && child) child->SetActive(false);
}

}  // namespace vantrel
