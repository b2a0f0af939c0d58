/*
 * Tells whether an object belongs to marked scenery by looking for the component up its parents;
 * the mark carries no fields.
 */
#include "creatures/NoSpawnGround.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(NoSpawnGround);

void NoSpawnGround::Visit(Fields&) {}

bool NoSpawnGround::Marks(const GameObject& object) {
    return object.GetComponentInParent<NoSpawnGround>() != nullptr;
}

}  // namespace vantrel
