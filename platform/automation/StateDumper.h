#pragma once
// Writes the runner's state dumps: one JSON object a line with the clock, the scene, the log lines since the
// previous dump and every section of the host's dumps.
#include <cstdio>

#include "platform/base/Log.h"

namespace vantrel {

class DumpSections;

class StateDumper {
public:
    // Collects log lines from now on; `out` stays open for the dumper's life.
    StateDumper(FILE* out, DumpSections& sections) : out_(out), sections_(sections) {}
    void Write();

private:
    FILE* out_;
    DumpSections& sections_;
    Log::Capture capture_;
};

}  // namespace vantrel
