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

void PlayerStartPosition::Start() {
    if (levelNumber != StaticData::MissionLevel) return;
    player = GameObject::Find(PlayerName);
    if (!player || !startPosition) {
        Log::Warning(Str("PlayerStartPosition ", gameObject().Path(), ": ",
                         player ? "no startPosition" : "no Player", "; the player keeps its place"));
        return;
    }
    player->transform().SetPositionAndRotation(startPosition->position(), startPosition->rotation());
}

}  // namespace vantrel
