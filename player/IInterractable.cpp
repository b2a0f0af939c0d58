/*
 * Names an interactable by its component's object, or returns empty without a component.
 */
#include "player/IInterractable.h"

#include "platform/scene/GameObject.h"

namespace vantrel {

std::string InterractableName(IInterractable& target) {
    Component* mb = target.GetMB();
    return mb ? mb->gameObject().name() : std::string();
}

}  // namespace vantrel
