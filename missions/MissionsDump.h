#pragma once
// The missions' dump sections ("task", "radar", "timer"), added to a host's dumps by app/GameAutomation.cpp.
namespace vantrel {

class DumpSections;

void AddMissionsDumpSections(DumpSections& dumps);

}  // namespace vantrel
