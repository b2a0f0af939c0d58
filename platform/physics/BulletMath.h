#pragma once
// Conversions between our glm vectors and quaternions and Bullet's types, for the physics sources only.
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <LinearMath/btTransform.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace vantrel {

static_assert(sizeof(btScalar) == sizeof(float), "the physics layer expects Bullet in single precision");

inline btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline btTransform ToBt(const glm::vec3& p, const glm::quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

// x - x is 0 for every finite x and NaN for an infinity or a NaN, and a NaN survives the sum: one test for
// all the components, without a branch each (a crowd checks its poses every step).
inline bool AllFinite(const glm::vec3& v) {
    return (v.x - v.x) + (v.y - v.y) + (v.z - v.z) == 0.0f;
}
inline bool AllFinite(const glm::quat& q) {
    return (q.x - q.x) + (q.y - q.y) + (q.z - q.z) + (q.w - q.w) == 0.0f;
}
// A whole pose in one sum.
inline bool AllFinite(const glm::vec3& p, const glm::quat& q) {
    return (p.x - p.x) + (p.y - p.y) + (p.z - p.z) + (q.x - q.x) + (q.y - q.y) + (q.z - q.z) + (q.w - q.w) == 0.0f;
}

// Four floats side by side, for the checks a crowd's pose goes through every step: one vector comparison tests
// all the components, with the scalar operators' meaning (a NaN differs from everything, -0 equals +0).
using Lanes4 = float __attribute__((vector_size(16)));
using LaneMask4 = int32_t __attribute__((vector_size(16)));
// One bit a lane, lane 0 lowest, for masks made by comparing vectors.
inline unsigned LaneBits(LaneMask4 m) {
#if defined(__SSE2__)
    return unsigned(_mm_movemask_ps(_mm_castsi128_ps(__m128i(m))));
#else
    return unsigned((m[0] & 1) | (m[1] & 2) | (m[2] & 4) | (m[3] & 8));
#endif
}

// Shape sizes: Bullet needs a small positive extent even for a degenerate collider.
inline float ShapeExtent(float v) {
    return std::isfinite(v) && v > 1e-4f ? v : 1e-4f;
}

}  // namespace vantrel
