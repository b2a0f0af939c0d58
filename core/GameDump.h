#pragma once
// The game shell's dump sections ("progress", "hud"), added to a host's dumps by app/GameAutomation.cpp.
namespace vantrel {

class DumpSections;

void AddGameDumpSections(DumpSections& dumps);

}  // namespace vantrel
