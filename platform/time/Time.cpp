/*
 * Stores the current clock's time scale, turning negatives and NaN into 0.
 */
#include "platform/time/Time.h"

#include <algorithm>

namespace vantrel {

void Time::SetTimeScale(float scale) { clock_->time_scale = std::max(0.0f, scale); }

}  // namespace vantrel
