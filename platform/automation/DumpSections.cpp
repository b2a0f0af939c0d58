/*
 * Keeps section writers in a list searched by key, so a dump calls them in the order their keys
 * were first added, and replacing a writer keeps its place.
 */
#include "platform/automation/DumpSections.h"

namespace vantrel {

void DumpSections::Add(std::string key, Writer writer) {
    for (auto& [k, w] : sections_)
        if (k == key) {
            w = std::move(writer);
            return;
        }
    sections_.emplace_back(std::move(key), std::move(writer));
}

void DumpSections::WriteAll(Json& dump) {
    for (auto& [key, writer] : sections_) {
        Json section;
        writer(section);
        dump[key] = std::move(section);
    }
}

bool DumpSections::Has(const std::string& key) const {
    for (auto& [k, w] : sections_)
        if (k == key) return true;
    return false;
}

}  // namespace vantrel
