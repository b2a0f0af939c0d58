// Any text as a runner script: parsing ends, and what it accepts has line numbers in order and usable values.
#include <cmath>

#include "fuzz/FuzzSupport.h"
#include "platform/automation/Script.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Script script;
    std::string error;
    if (!Script::Parse(std::string(fuzz::Text(data, size)), script, error)) {
        fuzz::Require(!error.empty());
        return 0;
    }
    int line = 0;
    for (const ScriptCommand& c : script.commands) {
        fuzz::Require(c.line >= line && c.line >= 1);
        line = c.line;
        fuzz::Require(std::isfinite(c.value));
        if (c.kind == ScriptCommand::Kind::Wait) fuzz::Require(c.value >= 0);
    }
    return 0;
}
