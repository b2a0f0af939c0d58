#pragma once
// The vantrel's dump section ("player"), added to a host's dumps by app/GameAutomation.cpp.
namespace vantrel {

class DumpSections;

void AddPlayerDumpSections(DumpSections& dumps);

}  // namespace vantrel
