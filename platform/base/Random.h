#pragma once
// The one seeded random generator of the game, so that a run with the same seed repeats.
#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/base/MersenneTwister.h"

namespace vantrel {

class Random {
public:
    static void InitState(uint32_t seed);
    // Inclusive of both ends.
    static float Range(float min, float max);
    // Half-open: min inclusive, max exclusive; returns min when max <= min.
    static int Range(int min, int max);
    // In [0, 1].
    static float Value();
    static glm::vec2 InsideUnitCircle();
    static glm::vec3 OnUnitSphere();
    static glm::vec3 InsideUnitSphere();
    // The numbers std::mt19937 gives, drawn inline: a crowd draws every step.
    static MersenneTwister& Generator() { return generator_; }

private:
    static constinit inline MersenneTwister generator_{12345u};
};

}  // namespace vantrel
