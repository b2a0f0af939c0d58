#pragma once
// The GPU copies of meshes: uploaded the first time a mesh is drawn and let go once nothing holds the mesh
// any more (a terrain rebuilt, a model reloaded).
#include <GLES3/gl3.h>

#include <memory>
#include <unordered_map>

#include "platform/render/MeshData.h"

namespace vantrel {

class MeshCache {
public:
    struct GpuMesh {
        GLuint vao = 0;
        GLuint vbo = 0;
        GLuint ibo = 0;
        GLsizei index_count = 0;
        GLenum index_type = GL_UNSIGNED_INT;
    };

    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    const GpuMesh& Get(const std::shared_ptr<const MeshData>& mesh);
    // Frees the copies of meshes that are gone.
    void Prune();

private:
    struct Entry {
        std::weak_ptr<const MeshData> source;
        GpuMesh gpu;
    };
    static GpuMesh Upload(const MeshData& mesh);
    static void Free(GpuMesh& gpu);
    std::unordered_map<const MeshData*, Entry> entries_;
};

}  // namespace vantrel
