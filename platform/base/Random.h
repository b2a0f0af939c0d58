#pragma once
// The one seeded random generator of the game, so that a run with the same seed repeats.
#include <cstdint>
#include <random>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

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
    static std::mt19937& Generator();
};

}  // namespace vantrel
