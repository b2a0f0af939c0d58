#pragma once
// How many times any object's layer has changed, so that a pass over many objects (physics, each step) reads
// their layers only after something changed one.
#include <cstdint>

namespace vantrel {

uint64_t LayerChangeCount();

}  // namespace vantrel
