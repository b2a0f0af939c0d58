#include "player/PlayerStartPosition.h"

#include "core/StaticData.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(PlayerStartPosition);

void PlayerStartPosition::Visit(Fields& f) {
    f("startPosition", startPosition);
    f("levelNumber", levelNumber);
}

// As soon as the mission's objects come alive, so that the player already stands at the mission's start when
// the mission controller picks targets around it; a start made in code (fields set after it woke) takes
// effect before the first frame instead.
void PlayerStartPosition::Awake() { Apply(false); }

void PlayerStartPosition::Start() {
    if (!applied) Apply(true);
}

void PlayerStartPosition::Apply(bool report) {
    if (levelNumber != StaticData::MissionLevel) return;
    player = GameObject::Find(PlayerName);
    if (!player || !startPosition) {
        if (report)
            Log::Warning(Str("PlayerStartPosition ", gameObject().Path(), ": ",
                             player ? "no startPosition" : "no Player", "; the player keeps its place"));
        return;
    }
    player->transform().SetPositionAndRotation(startPosition->position(), startPosition->rotation());
    applied = true;
}

}  // namespace vantrel
