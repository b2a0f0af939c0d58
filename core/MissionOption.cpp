// The runner's --mission N: chooses the mission before the game scene loads, as the menu does.
#include "core/MissionOption.h"

#include <cstdlib>
#include <string>

#include "core/StaticData.h"
#include "platform/automation/RunnerOptions.h"

namespace vantrel {

void AddMissionOption(RunnerOptions& options) {
    options.Add("--mission", "N      mission level before the game scene loads (0 survival, 1 to 40)",
                [](const std::string& value, std::string& error) {
                    char* end = nullptr;
                    long n = std::strtol(value.c_str(), &end, 10);
                    if (value.empty() || !end || *end || n < 0 || n > 40) {
                        error = "expected a mission level from 0 to 40";
                        return false;
                    }
                    StaticData::MissionLevel = int(n);
                    return true;
                },
                // A mission chosen on the command line skips the menu, where it would have been chosen.
                "game");
}

}  // namespace vantrel
