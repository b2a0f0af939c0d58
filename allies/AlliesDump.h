#pragma once
// The herd's dump section ("allies"), added to a host's dumps by app/GameAutomation.cpp.
namespace vantrel {

class DumpSections;

void AddAlliesDumpSections(DumpSections& dumps);

}  // namespace vantrel
