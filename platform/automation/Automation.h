#pragma once
// What a host adds to a plain engine run so scripts and checks can drive and read the game: the dump sections
// and the extra command-line options. The host owns one; app/GameAutomation.cpp fills it for the game.
#include "platform/automation/DumpSections.h"
#include "platform/automation/RunnerOptions.h"

namespace vantrel {

struct Automation {
    DumpSections dumps;
    RunnerOptions options;
};

}  // namespace vantrel
