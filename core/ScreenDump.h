#pragma once
// The screens' dump sections ("screen", "menu"), added to a host's dumps by app/GameAutomation.cpp.
namespace vantrel {

class DumpSections;

void AddScreenDumpSections(DumpSections& dumps);

}  // namespace vantrel
