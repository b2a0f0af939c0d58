/*
 * Keeps a box as a center and half sizes, and tests points and other boxes against it axis by
 * axis.
 */
#pragma once
// An axis-aligned box in world space: how far a collider reaches.
#include <glm/common.hpp>
#include <glm/vec3.hpp>

namespace vantrel {

struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};

    glm::vec3 size() const { return extents * 2.0f; }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    bool Contains(const glm::vec3& p) const {
        glm::vec3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    bool Intersects(const Bounds& o) const {
        // On one axis, centers 3 apart with extents 1 and 2 give 3 <= 3, so touching counts as
        // intersecting.
        glm::vec3 d = glm::abs(o.center - center), reach = extents + o.extents;
        return d.x <= reach.x && d.y <= reach.y && d.z <= reach.z;
    }
};

}  // namespace vantrel
