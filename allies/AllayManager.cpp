/*
 * A "death" message starts a routine that waits out the delay and then puts the listed objects all
 * on one spot.
 */
#include "allies/AllayManager.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace vantrel {

VANTREL_COMPONENT(AllayManager);

void AllayManager::Visit(Fields& f) {
    f("allys", allys);
    f("StartPos", StartPos);
    f("hChild", hChild);
}

void AllayManager::Messages(MessageTable& m) {
    m("death", +[](AllayManager& manager) { manager.StartRoutine("death", manager.death()); });
}

Routine AllayManager::death() {
    co_await WaitForSeconds(DeathDelay);
    // Tested after the wait, so a start point lost in the meantime ends the routine with nothing
    // moved.
    if (!StartPos) co_return;
    for (const Ref<GameObject>& a : allys)
        if (a) a->transform().SetPosition(StartPos->position());
}

}  // namespace vantrel
