// Feeds arbitrary bytes to the mission list reader, line by line as ParseMissions does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "missions/authoring/MissionText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    int mission = 0;
    for (std::string_view line : vantrel::SplitLines(text)) {
        if (line.empty()) continue;
        vantrel::MissionLine m;
        // The number is taken before the line is parsed, so a refused line still uses one up;
        // empty lines do not.
        m.mission = ++mission;
        std::string error;
        if (vantrel::ParseMissionLine(line, m, error)) {
            // An accepted line must hold an action from 0 to 5 and a count that is not negative.
            if (int(m.action) < 0 || int(m.action) > 5 || m.count < 0) std::abort();
            (void)m.Caption();
        } else if (error.empty()) {
            std::abort();
        }
    }
    return 0;
}
