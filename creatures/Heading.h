#pragma once
// Turning helpers the creatures share: headings about the vertical axis only, so bodies stay upright.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Transform.h"

namespace vantrel {

// Whether the direction has a horizontal part at all (it is not straight up or down, nor zero).
inline bool HasHeading(const glm::vec3& direction) {
    return !(direction.x * direction.x + direction.z * direction.z < 1e-12f);
}

// The rotation that looks along the direction's horizontal part; `fallback` when it has none, as a look
// rotation of no direction is undefined.
inline glm::quat YawLookRotation(const glm::vec3& direction, const glm::quat& fallback) {
    if (!HasHeading(direction)) return fallback;
    return Euler(0, glm::degrees(std::atan2(direction.x, direction.z)), 0);
}

// The rotation's heading alone: pitch and roll dropped.
inline glm::quat YawOnly(const glm::quat& q) {
    return YawLookRotation(q * glm::vec3(0, 0, 1), Euler(0, EulerAngles(q).y, 0));
}

// One step of turning from `from` toward `to`, the factor clamped to a whole turn.
inline glm::quat TurnToward(const glm::quat& from, const glm::quat& to, float factor) {
    return glm::slerp(from, to, std::clamp(factor, 0.0f, 1.0f));
}

}  // namespace vantrel
