/*
 * Turns clock readings into bounded frame steps.
 */
#include "platform/time/FrameClock.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

float FrameClock::Period(float refresh_rate) {
    // Negated so that NaN also falls back to MaxFps.
    if (!(refresh_rate > 0) || !std::isfinite(refresh_rate)) refresh_rate = MaxFps;
    return 1.0f / std::min(refresh_rate, MaxFps);
}

float FrameClock::Tick(Clock::time_point now) {
    last_real_ = std::chrono::duration<float>(now - last_).count();
    // Moved even when resuming, so the next tick does not count the background gap.
    last_ = now;
    if (resumed_) {
        resumed_ = false;
        last_real_ = period_;
        return period_;
    }
    return std::clamp(last_real_, 0.0f, MaxStep);
}

}  // namespace vantrel
