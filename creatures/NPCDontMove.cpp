/*
 * Records the starting position once, then writes it back on every update while the player is out
 * of range.
 */
#include "creatures/NPCDontMove.h"

#include "creatures/ConfineBot.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/scene/Transform.h"

namespace vantrel {

VANTREL_COMPONENT(NPCDontMove);

void NPCDontMove::Visit(Fields& f) {
    f("canMoveWhenPlayerCloserThan", canMoveWhenPlayerCloserThan);
}

void NPCDontMove::Start() {
    initialPosition = transform().position();
}

void NPCDontMove::Update() {
    // Motion made in range is kept only until the player leaves it.
    if (!ConfineBot::PlayerWithin(transform(), canMoveWhenPlayerCloserThan))
        transform().SetPosition(initialPosition);
}

}  // namespace vantrel
