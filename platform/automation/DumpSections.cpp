#include "platform/automation/DumpSections.h"

#include <vector>

namespace vantrel {
namespace {
std::vector<std::pair<std::string, DumpSections::Writer>>& sections() {
    static std::vector<std::pair<std::string, DumpSections::Writer>> s;
    return s;
}
}  // namespace

void DumpSections::Add(std::string key, Writer writer) {
    for (auto& [k, w] : sections())
        if (k == key) {
            w = std::move(writer);
            return;
        }
    sections().emplace_back(std::move(key), std::move(writer));
}

void DumpSections::WriteAll(Json& dump) {
    for (auto& [key, writer] : sections()) {
        Json section;
        writer(section);
        dump[key] = std::move(section);
    }
}

}  // namespace vantrel
