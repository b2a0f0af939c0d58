/*
 * Packs a mesh's vertices and indices into GL buffers on its first Get and hands back the same
 * copy afterwards. Entries are keyed by the mesh's address and hold only a weak pointer, so the
 * cache does not keep a mesh alive and can tell a dead entry from a new mesh at a reused address.
 * Reindex swaps the index data of an entry and leaves its vertices alone. Uploading and freeing
 * need the GL context current.
 */
#include "platform/desktop/MeshCache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>

namespace vantrel {

namespace {
// 20 bytes: the position in full, the normal as signed bytes (plenty for flat low-poly faces), the colour as
// bytes.
struct PackedVertex {
    float position[3];
    // The fourth byte is padding that keeps the colour at offset 16, a multiple of four; the
    // vertex attribute reads three.
    int8_t normal[4];
    uint8_t color[4];
};
uint8_t Byte(float v) {
    // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, cut to 255.
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
int8_t SignedByte(float v) {
    // The result spans -127 to 127, so GL's division by 127 gives back -1, 0 and 1 exactly.
    return int8_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 127.0f));
}
}  // namespace

MeshCache::~MeshCache() {
    for (auto& [key, entry] : entries_) Free(entry.gpu);
}

// The mesh must not be null, as a miss reads it. The reference stays good while other meshes are
// added, until this entry is erased. A mesh changed in place keeps its first upload.
const MeshCache::GpuMesh& MeshCache::Get(const std::shared_ptr<const MeshData>& mesh) {
    auto it = entries_.find(mesh.get());
    // The same address may come back for a new mesh once the old one is gone.
    if (it != entries_.end() && it->second.source.expired()) {
        Free(it->second.gpu);
        entries_.erase(it);
        it = entries_.end();
    }
    if (it == entries_.end()) it = entries_.emplace(mesh.get(), Entry{mesh, Upload(*mesh)}).first;
    return it->second.gpu;
}

const MeshCache::GpuMesh& MeshCache::Reindex(const std::shared_ptr<const MeshData>& mesh,
                                             const std::vector<uint32_t>& indices, uint64_t signature) {
    GpuMesh& gpu = const_cast<GpuMesh&>(Get(mesh));
    // A signature of 0 never matches, since 0 stands for the mesh's own indices, so it uploads on
    // every call.
    if (gpu.index_signature == signature && signature != 0) return gpu;
    gpu.index_signature = signature;
    // Binding the vertex array also binds its index buffer, which glBufferData then refills.
    glBindVertexArray(gpu.vao);
    if (gpu.index_type == GL_UNSIGNED_SHORT) {
        std::vector<uint16_t> shorts(indices.begin(), indices.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(shorts.size() * sizeof(uint16_t)), shorts.data(),
                     GL_DYNAMIC_DRAW);
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_DYNAMIC_DRAW);
    }
    glBindVertexArray(0);
    gpu.index_count = GLsizei(indices.size());
    return gpu;
}

void MeshCache::Prune() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            Free(it->second.gpu);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

MeshCache::GpuMesh MeshCache::Upload(const MeshData& mesh) {
    std::vector<PackedVertex> vertices(mesh.positions.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        PackedVertex& v = vertices[i];
        const glm::vec3& p = mesh.positions[i];
        glm::vec3 n = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0, 1, 0);
        glm::vec4 c = i < mesh.colors.size() ? mesh.colors[i] : glm::vec4(1.0f);
        float length = glm::length(n);
        // A zero-length normal stays zero instead of turning into NaN.
        if (length > 1e-6f) n /= length;
        v = {{p.x, p.y, p.z},
             {SignedByte(n.x), SignedByte(n.y), SignedByte(n.z), 0},
             {Byte(c.x), Byte(c.y), Byte(c.z), Byte(c.w)}};
    }
    GpuMesh gpu;
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ibo);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(PackedVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    // Half the index memory and bandwidth whenever the vertices fit in 16 bits, as nearly every model does.
    if (vertices.size() <= 0xffff) {
        // An index past the vertices becomes 0: with 100 vertices, 250 turns into 0 instead of
        // reading beyond the buffer.
        std::vector<uint16_t> shorts(mesh.indices.size());
        for (size_t i = 0; i < shorts.size(); ++i)
            shorts[i] = mesh.indices[i] < vertices.size() ? uint16_t(mesh.indices[i]) : uint16_t(0);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(shorts.size() * sizeof(uint16_t)), shorts.data(),
                     GL_STATIC_DRAW);
        gpu.index_type = GL_UNSIGNED_SHORT;
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        gpu.index_type = GL_UNSIGNED_INT;
    }
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(PackedVertex),
                          reinterpret_cast<void*>(offsetof(PackedVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_BYTE, GL_TRUE, sizeof(PackedVertex),
                          reinterpret_cast<void*>(offsetof(PackedVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(PackedVertex),
                          reinterpret_cast<void*>(offsetof(PackedVertex, color)));
    // Unbound so that a later index buffer binding does not change this vertex array.
    glBindVertexArray(0);
    gpu.index_count = GLsizei(mesh.indices.size());
    return gpu;
}

void MeshCache::Free(GpuMesh& gpu) {
    if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
    if (gpu.vbo) glDeleteBuffers(1, &gpu.vbo);
    if (gpu.ibo) glDeleteBuffers(1, &gpu.ibo);
    // Zeroed names make a second call do nothing.
    gpu = {};
}

}  // namespace vantrel
