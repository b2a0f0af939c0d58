/*
 * A polling loop sets a creature's state by the player's distance. cr_CheckRange takes the
 * NPCBehaviour from its own object once, but looks for the player again while it has none.
 */
#include "creatures/NPCAutoBattleRange.h"

#include "creatures/NPCBehaviour.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/scene/Transform.h"
#include "player/PlayerController.h"

namespace vantrel {

VANTREL_COMPONENT(NPCAutoBattleRange);

void NPCAutoBattleRange::Visit(Fields& f) {
    f("agrro_range_sqr", agrro_range_sqr);
}

void NPCAutoBattleRange::Start() {
    StartRoutine("cr_CheckRange", cr_CheckRange());
}

Routine NPCAutoBattleRange::cr_CheckRange() {
    linked_npc = GetComponent<NPCBehaviour>();
    player = PlayerController::Instance;
    co_await WaitForSeconds(CheckInterval);
    for (;;) {
        if (!player) player = PlayerController::Instance;
        if (linked_npc && player) {
            glm::vec3 to_player = player->position() - transform().position();
            // Exactly on the edge counts as outside: at 10 units, 100 < 100 fails.
            if (glm::dot(to_player, to_player) < agrro_range_sqr) {
                // Without this test a panicking creature would draw a new heading at every check.
                if (linked_npc->Calm())
                    linked_npc->SetState(linked_npc->coward ? NPCBehaviour::States::Panic
                                                            : NPCBehaviour::States::Agressive);
            } else if (!linked_npc->Calm()) {
                // Only an aroused creature is reset, so a calm one keeps walking and its state
                // timer runs on.
                linked_npc->SetState(NPCBehaviour::States::Idle);
            }
        }
        co_await WaitForSeconds(CheckInterval);
    }
}

}  // namespace vantrel
