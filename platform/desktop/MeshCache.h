#pragma once
// The GPU copies of meshes: uploaded the first time a mesh is drawn and let go once nothing holds the mesh
// any more (a terrain rebuilt, a model reloaded).
#include <GLES3/gl3.h>

#include <memory>
#include <unordered_map>
#include <vector>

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
        // Of the indices last given by Reindex; 0 while the mesh's own are there.
        uint64_t index_signature = 0;
    };

    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    const GpuMesh& Get(const std::shared_ptr<const MeshData>& mesh);
    // Draws only these of the mesh's indices from now on (a terrain's patches at their levels); uploads them
    // only when the signature differs from the last one given.
    const GpuMesh& Reindex(const std::shared_ptr<const MeshData>& mesh, const std::vector<uint32_t>& indices,
                           uint64_t signature);
    // Frees the copies of meshes that are gone.
    void Prune();
    // The GL context went with every copy: they are forgotten without deleting and upload again when drawn.
    void ContextLost() { entries_.clear(); }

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
