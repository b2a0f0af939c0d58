#pragma once
// Everything the game adds to the hosts' automation: the engine services' dump sections, each game folder's
// sections and the game's command-line options. A new section or option is one line here.
#include "platform/automation/Automation.h"

namespace vantrel {

Automation GameAutomation();

}  // namespace vantrel
