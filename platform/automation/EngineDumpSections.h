#pragma once
// The dump sections of the engine's own services: adverts shown, sounds started, the rate prompt's offers and
// the addresses opened. Each reads public getters only and changes nothing another reader would see.
namespace vantrel {

class DumpSections;

void AddEngineDumpSections(DumpSections& dumps);

}  // namespace vantrel
