/*
 * Compares one random value with one half; exactly 0.5 gives false.
 */
#include "core/RND.h"

#include "platform/base/Random.h"

namespace vantrel::Lib {

bool RND::FlipCoin() { return vantrel::Random::Value() > 0.5f; }

}  // namespace vantrel::Lib
