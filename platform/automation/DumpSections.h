#pragma once
// Named sections of the runner's state dump. The host's Automation holds one set; the engine services and every
// game folder add theirs explicitly (app/GameAutomation.cpp), and a dump calls each in turn.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/content/Json.h"

namespace vantrel {

class DumpSections {
public:
    using Writer = std::function<void(Json& section)>;
    // A section appears in every dump as key -> whatever the writer puts in it (null when it writes nothing).
    // Adding a key twice replaces its writer.
    void Add(std::string key, Writer writer);
    void WriteAll(Json& dump);
    bool Has(const std::string& key) const;

private:
    std::vector<std::pair<std::string, Writer>> sections_;
};

}  // namespace vantrel
