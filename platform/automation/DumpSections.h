#pragma once
// Named sections of the runner's state dump. Subsystems and the game add theirs; a dump calls each in turn.
#include <functional>
#include <string>

#include "platform/content/Json.h"

namespace vantrel {

class DumpSections {
public:
    using Writer = std::function<void(Json& section)>;
    // A section appears in every dump as key -> whatever the writer puts in it (null when it writes nothing).
    static void Add(std::string key, Writer writer);
    static void WriteAll(Json& dump);
};

// Registers a section at start-up from a source file: VANTREL_DUMP_SECTION(progress) { section = ...; }
#define VANTREL_DUMP_SECTION(key)                                                          \
    static void vantrel_dump_##key(::vantrel::Json& section);                              \
    [[maybe_unused]] static const bool vantrel_dump_registered_##key =                     \
        (::vantrel::DumpSections::Add(#key, vantrel_dump_##key), true);                    \
    static void vantrel_dump_##key(::vantrel::Json& section)

}  // namespace vantrel
