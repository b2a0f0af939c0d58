/*
 * Every update puts the creature back at the position recorded in Start, unless a player is closer
 * than the radius; then its position is left alone.
 */
#include "creatures/ConfineBot.h"

#include "creatures/NPCBehaviour.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/scene/Transform.h"
#include "player/PlayerController.h"

namespace vantrel {

VANTREL_COMPONENT(ConfineBot);

void ConfineBot::Visit(Fields& f) {
    f("canMoveWhenPlayerCloserThan", canMoveWhenPlayerCloserThan);
}

void ConfineBot::Start() {
    bot = GetComponent<NPCBehaviour>();
    initialPosition = transform().position();
}

void ConfineBot::Update() {
    // The anchor never moves, so a creature that wandered off returns to it in one step.
    if (!PlayerIsNear(canMoveWhenPlayerCloserThan)) transform().SetPosition(initialPosition);
}

bool ConfineBot::PlayerWithin(const Transform& from, float radius) {
    PlayerController* player = PlayerController::Instance.get();
    return player && glm::distance(from.position(), player->position()) < radius;
}

}  // namespace vantrel
