#include "app/GameAutomation.h"

#include "core/GameDump.h"
#include "core/MissionOption.h"
#include "creatures/CreaturesDump.h"
#include "platform/automation/EngineDumpSections.h"
#include "player/PlayerDump.h"

namespace vantrel {

Automation GameAutomation() {
    Automation a;
    AddEngineDumpSections(a.dumps);
    AddGameDumpSections(a.dumps);
    AddPlayerDumpSections(a.dumps);
    AddCreaturesDumpSections(a.dumps);
    AddMissionOption(a.options);
    return a;
}

}  // namespace vantrel
