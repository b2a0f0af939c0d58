#pragma once
// Draws the world as one camera sees it: the sky (or a plain colour), the solid meshes and terrain, then what
// is see-through back to front (transparent meshes, particles, world sprites and 3D text), with the sun, the
// ambient light and fog of the render settings. Objects beyond their layer's cull distance or outside the
// view are skipped.
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/desktop/GlProgram.h"
#include "platform/desktop/MeshCache.h"
#include "platform/desktop/TextLayout.h"

namespace vantrel {

class Camera;
class Fonts;
class MeshCache;
class MeshRenderer;
class BlobShadow;
class ParticleSystem;
class SpriteBatch;
class SpriteRenderer;
class TextMesh;
class TextureCache;
struct MeshData;
struct RenderEnvironment;

class SceneRenderer {
public:
    SceneRenderer(SpriteBatch& batch, MeshCache& meshes, TextureCache& textures, Fonts& fonts)
        : batch_(batch), meshes_(meshes), textures_(textures), fonts_(fonts) {}
    bool Init();
    ~SceneRenderer();
    // The GL context went with the programs and the sky's vertex array: forgotten, not deleted; Init again.
    void ContextLost();

    // Draws into the current framebuffer's viewport of this size; `first` clears the colour too.
    void Render(const Camera& camera, glm::ivec2 size, bool first);
    // No camera: a plain dark picture.
    static void ClearEmpty();

    // Draw calls of the last Render, for the developer overlay.
    int draw_calls() const { return draw_calls_; }
    // Triangles of those draws (meshes, terrain and sky; the batched ones count in the batch).
    long long triangles() const { return triangles_; }

    // What the mesh program takes for each copy of a mesh it draws.
    struct Instance {
        float model[16];
        float normal[9];
        float color[4];
        float unlit;
    };

private:
    struct Solid {
        std::shared_ptr<const MeshData> mesh;
        glm::mat4 model;
        glm::vec4 color;
        bool unlit;
        bool mirrored;
    };
    struct Frustum {
        glm::vec4 planes[6];
        bool Sees(const glm::vec3& centre, float radius) const;
    };
    struct Translucent {
        float distance;
        int order;
        const void* item;
        int kind;  // 0 mesh, 1 particles, 2 sprite, 3 text
    };
    void DrawSky(const RenderEnvironment& env, const glm::mat4& inverse_view_proj);
    void BeginMeshes(const RenderEnvironment& env, const glm::vec3& eye);
    void DrawMesh(const std::shared_ptr<const MeshData>& mesh, const glm::mat4& model, const glm::vec4& color,
                  bool unlit);
    void DrawGpuMesh(const MeshCache::GpuMesh& gpu, const glm::mat4& model, const glm::vec4& color, bool unlit);
    // The collected solid meshes, copies of a mesh in one instanced draw.
    void DrawSolids();
    void DrawParticles(const ParticleSystem& system);
    void DrawShadows(const Camera& camera, const Frustum& frustum);
    void DrawSprite(const SpriteRenderer& sprite);
    void DrawText(const TextMesh& text);

    SpriteBatch& batch_;
    MeshCache& meshes_;
    TextureCache& textures_;
    Fonts& fonts_;
    GlProgram mesh_program_;
    GlProgram sky_program_;
    GLuint sky_vao_ = 0;
    GLuint instance_vbo_ = 0;
    struct {
        GLint view_proj, light_dir, light_color, ambient, camera, fog, fog_color;
    } mu_{};
    struct {
        GLint inv_view_proj, top, horizon, bottom, sharpness, sun_dir, sun_color, sun_cos, fog, fog_color;
    } su_{};

    glm::mat4 view_proj_{1.0f};
    glm::vec3 eye_{0.0f};
    glm::vec3 cam_right_{1, 0, 0}, cam_up_{0, 1, 0};
    int draw_calls_ = 0;
    long long triangles_ = 0;
    std::vector<Translucent> translucent_;
    std::vector<Solid> solid_;
    std::vector<Instance> instances_;
    std::vector<uint32_t> terrain_indices_;
    TextLayout layout_;
};

}  // namespace vantrel
