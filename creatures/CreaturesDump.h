#pragma once
// The creatures' dump sections ("npcs", "population", "fireballs"), added to a host's dumps by app/GameAutomation.cpp.
namespace vantrel {

class DumpSections;

void AddCreaturesDumpSections(DumpSections& dumps);

}  // namespace vantrel
