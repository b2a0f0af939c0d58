#include "platform/time/Time.h"

#include <algorithm>

namespace vantrel {

float Time::deltaTime() { return in_fixed_step_ ? fixed_delta_ : delta_; }
float Time::unscaledDeltaTime() { return unscaled_delta_; }

void Time::SetTimeScale(float scale) { time_scale_ = std::max(0.0f, scale); }

void Time::Reset() {
    delta_ = unscaled_delta_ = 0;
    fixed_delta_ = 0.02f;
    time_scale_ = 1;
    time_ = unscaled_time_ = 0;
    frame_count_ = 0;
    in_fixed_step_ = false;
}

}  // namespace vantrel
