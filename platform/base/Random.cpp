#include "platform/base/Random.h"

#include <algorithm>
#include <cmath>

namespace vantrel {
namespace {
// 24 random bits make every float of [0, 1] with step 2^-24 reachable, both ends included.
float Unit() { return float(Random::Generator()() >> 8) / float((1u << 24) - 1); }
}  // namespace

void Random::InitState(uint32_t seed) { Generator().seed(seed); }

float Random::Range(float min, float max) {
    // Rounding in the sum can step just past either end; the ends themselves are in range.
    float value = min + (max - min) * Unit();
    return min <= max ? std::clamp(value, min, max) : std::clamp(value, max, min);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    uint32_t span = uint32_t(int64_t(max) - int64_t(min));
    return int(int64_t(min) + int64_t(std::uniform_int_distribution<uint32_t>(0, span - 1)(Generator())));
}

float Random::Value() { return Unit(); }

glm::vec2 Random::InsideUnitCircle() {
    float angle = Range(0.0f, 6.28318530718f);
    float radius = std::sqrt(Unit());
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

glm::vec3 Random::OnUnitSphere() {
    float z = Range(-1.0f, 1.0f);
    float angle = Range(0.0f, 6.28318530718f);
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

glm::vec3 Random::InsideUnitSphere() { return OnUnitSphere() * std::cbrt(Unit()); }

}  // namespace vantrel
