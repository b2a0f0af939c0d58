#pragma once
// What an animator reports about the state it plays: which state, how far into it, and its clip's timing.
#include <string_view>

namespace vantrel {

struct AnimatorStateInfo {
    int name_hash = 0;
    // Points into the controller, which the animator keeps alive.
    std::string_view name;
    // Whole passes through the clip plus the fraction of the current one; keeps growing past 1 when not looping.
    float normalized_time = 0;
    // Clip length in seconds.
    float length = 0;
    // The state's own speed, times its multiplier parameter when it has one.
    float speed = 1;
    bool loop = false;

    bool IsName(std::string_view state_name) const { return !name.empty() && name == state_name; }
};

}  // namespace vantrel
