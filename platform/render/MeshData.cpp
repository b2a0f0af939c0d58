/*
 * Builds indexed triangle meshes and measures their bounds. AddQuad goes through AddTriangle,
 * which gives each face three vertices of its own, while Append copies a whole mesh through a
 * matrix. None of these updates the bounds, so ComputeBounds has to run after the last change and
 * before BoundsRadius is read.
 */
#include "platform/render/MeshData.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

namespace vantrel {

void MeshData::AddTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec3& outward,
                           const Color& color) {
    glm::vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    if (!(len > 1e-12f)) return;  // degenerate: nothing to see
    // Swapping b and c reverses the cross product, so negating n matches the new winding. Corners
    // (0,0,0), (1,0,0), (0,1,0) give n = (0,0,1); with outward (0,0,-1) both flip.
    if (glm::dot(n, outward) < 0) {
        std::swap(b, c);
        n = -n;
    }
    n /= len;
    uint32_t base = uint32_t(positions.size());
    glm::vec4 col(color.r, color.g, color.b, color.a);
    for (const glm::vec3& p : {a, b, c}) {
        positions.push_back(p);
        normals.push_back(n);
        colors.push_back(col);
    }
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

void MeshData::AddQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, const glm::vec3& outward,
                       const Color& color) {
    AddTriangle(a, b, c, outward, color);
    AddTriangle(a, c, d, outward, color);
}

void MeshData::Append(const MeshData& other, const glm::mat4& matrix, const Color& tint) {
    uint32_t base = uint32_t(positions.size());
    // The inverse transpose keeps normals perpendicular to their faces under uneven scaling, where
    // the plain matrix would tilt them.
    glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(matrix)));
    // A mirroring matrix turns faces inside out; swapping two corners keeps them facing outward.
    bool mirrored = glm::determinant(glm::mat3(matrix)) < 0;
    for (size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(glm::vec3(matrix * glm::vec4(other.positions[i], 1.0f)));
        glm::vec3 n = normal_matrix * other.normals[i];
        float len = glm::length(n);
        normals.push_back(len > 0 ? n / len : glm::vec3(0, 1, 0));
        const glm::vec4& c = other.colors[i];
        colors.push_back(c * glm::vec4(tint.r, tint.g, tint.b, tint.a));
    }
    for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        uint32_t a = base + other.indices[i], b = base + other.indices[i + 1],
                 c = base + other.indices[i + 2];
        if (mirrored) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
}

void MeshData::ComputeBounds() {
    if (positions.empty()) {
        bounds_min = bounds_max = glm::vec3(0.0f);
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
    // lies away from it.
    bounds_min = bounds_max = positions.front();
    for (const glm::vec3& p : positions) {
        bounds_min = glm::min(bounds_min, p);
        bounds_max = glm::max(bounds_max, p);
    }
}

// Half the box's diagonal, so a sphere of this radius around BoundsCenter holds the whole box: 2
// by 2 by 1 has diagonal 3 and gives 1.5.
float MeshData::BoundsRadius() const {
    return glm::length(bounds_max - bounds_min) * 0.5f;
}

}  // namespace vantrel
