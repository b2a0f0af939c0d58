/*
 * Start compares the level number loaded through Visit with the current mission level and, on a
 * mismatch, destroys the whole object, not just this component.
 */
#include "missions/DestroyIfLevelDoesntMatch.h"

#include "core/StaticData.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(DestroyIfLevelDoesntMatch);

void DestroyIfLevelDoesntMatch::Visit(Fields& f) { f("levelNumber", levelNumber); }

void DestroyIfLevelDoesntMatch::Start() {
    if (levelNumber != StaticData::MissionLevel) Destroy(&gameObject());
}

}  // namespace vantrel
