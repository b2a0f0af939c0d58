/*
 * Builds the Automation value that the game's entry points hand to their runners. One dumps list
 * goes through the engine's and then the game's section functions, the options list gets the
 * mission option, and the result is returned by value.
 */
#include "app/GameAutomation.h"

#include "allies/AlliesDump.h"
#include "core/GameDump.h"
#include "core/MissionOption.h"
#include "core/ScreenDump.h"
#include "creatures/CreaturesDump.h"
#include "missions/MissionsDump.h"
#include "platform/automation/EngineDumpSections.h"
#include "player/PlayerDump.h"
#include "services/ServicesDump.h"

namespace vantrel {

Automation GameAutomation() {
    Automation a;
    AddEngineDumpSections(a.dumps);
    AddGameDumpSections(a.dumps);
    AddPlayerDumpSections(a.dumps);
    AddCreaturesDumpSections(a.dumps);
    AddAlliesDumpSections(a.dumps);
    AddServicesDumpSections(a.dumps);
    AddMissionsDumpSections(a.dumps);
    AddScreenDumpSections(a.dumps);
    AddMissionOption(a.options);
    return a;
}

}  // namespace vantrel
