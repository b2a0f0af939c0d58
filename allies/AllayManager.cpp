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

bool AllayManager::OnMessage(std::string_view message) {
    if (message != "death") return false;
    StartRoutine("death", death());
    return true;
}

Routine AllayManager::death() {
    co_await WaitForSeconds(DeathDelay);
    if (!StartPos) co_return;
    for (const Ref<GameObject>& a : allys)
        if (a) a->transform().SetPosition(StartPos->position());
}

}  // namespace vantrel
