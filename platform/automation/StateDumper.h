#pragma once
// Writes the runner's state dumps: one JSON object a line with the clock, the scene, the log lines since the
// previous dump and every registered dump section.
#include <cstdio>

#include "platform/base/Log.h"

namespace vantrel {

class StateDumper {
public:
    // Collects log lines from now on; `out` stays open for the dumper's life.
    explicit StateDumper(FILE* out) : out_(out) {}
    void Write();

private:
    FILE* out_;
    Log::Capture capture_;
};

}  // namespace vantrel
