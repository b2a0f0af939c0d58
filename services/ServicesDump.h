#pragma once
// The services' dump section ("banner"), added to a host's dumps by app/GameAutomation.cpp.
namespace vantrel {

class DumpSections;

void AddServicesDumpSections(DumpSections& dumps);

}  // namespace vantrel
