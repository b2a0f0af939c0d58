#pragma once
// Triangles ready for drawing: positions, normals and vertex colours, indexed, with their bounds. Low-poly
// meshes keep one set of vertices per face, so every face is lit flat. Faces wind so that the cross product
// (b - a) x (c - a) points out of the surface.
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/content/Fields.h"

namespace vantrel {

struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec4> colors;
    std::vector<uint32_t> indices;
    glm::vec3 bounds_min{0.0f};
    glm::vec3 bounds_max{0.0f};

    // A flat triangle; swapped if needed so that it faces along `outward`.
    void AddTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec3& outward, const Color& color);
    // Two flat triangles a-b-c and a-c-d.
    void AddQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, const glm::vec3& outward,
                 const Color& color);
    // Appends another mesh moved by a matrix, its colours multiplied by a tint.
    void Append(const MeshData& other, const glm::mat4& matrix, const Color& tint);
    void ComputeBounds();

    size_t VertexCount() const { return positions.size(); }
    glm::vec3 BoundsCenter() const { return (bounds_min + bounds_max) * 0.5f; }
    float BoundsRadius() const;
};

}  // namespace vantrel
