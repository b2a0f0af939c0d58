/*
 * Draws one camera's view with OpenGL ES, in an order that the later steps lean on. Render works
 * out the view matrix, eye and camera axes that the other methods read from members, fills the
 * background, then draws solid meshes and terrain, whose depth hides what lies behind them, then
 * ground shadows, and last a sorted list of see-through items. Solid meshes are collected and
 * drawn in instanced runs; terrain and see-through meshes go one by one through DrawGpuMesh;
 * shadows, particles, sprites and text go through the shared batch. Init must succeed before
 * Render, and again after ContextLost.
 */
#include "platform/desktop/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>

#include "platform/desktop/Fonts.h"
#include "platform/desktop/GlSpace.h"
#include "platform/desktop/MeshCache.h"
#include "platform/desktop/Shaders.h"
#include "platform/desktop/SpriteBatch.h"
#include "platform/desktop/TextureCache.h"
#include "platform/physics/Physics.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TerrainRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/TextMesh.h"

namespace vantrel {

namespace {
// Tells Render which type to cast a Translucent's untyped item pointer back to, so the kind and
// the pointer must be pushed together correctly.
enum Kind { KindMesh = 0, KindParticles = 1, KindSprite = 2, KindText = 3 };

// Pixels of the face that world text is drawn from: enough for text seen close up.
constexpr float WorldTextPixels = 48.0f;
// A font unit of 3D text at character size 1, in world units; a font size of 0 means this many units.
constexpr float WorldUnitsPerFontUnit = 0.1f;
constexpr int DefaultWorldFontSize = 13;
// Sprites in the world: pixels per world unit.
constexpr float SpritePixelsPerUnit = 100.0f;
constexpr float ShadowDistance = 90.0f;
// How far, in pixels of the viewport, a terrain patch may stray from the full-detail ground.
constexpr float TerrainPixelError = 4.0f;

glm::vec3 Rgb(const Color& c) {
    return {c.r, c.g, c.b};
}

// Packs fog as (on, start, 1 / range, unused), with zeros when fog is off. Fog from 50 to 250
// gives (1, 50, 0.005, 0). A range of a thousandth or less, or a negative one, takes 1000 instead,
// so there is no division by zero.
glm::vec4 FogUniform(const RenderEnvironment& env) {
    if (!env.fog) return glm::vec4(0.0f);
    float range = env.fog_end_distance - env.fog_start_distance;
    return {1.0f, env.fog_start_distance, range > 1e-3f ? 1.0f / range : 1e3f, 0.0f};
}

// The columns of a model matrix are its scaled axes, so the longest one is the largest stretch: a
// scale of (1, 3, 2) gives 3. Multiplying a bounding radius by it keeps the sphere large enough
// when the scale is uneven.
float MaxScale(const glm::mat4& m) {
    return std::max(
        {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}
}  // namespace

// A name of zero means never made, or forgotten by ContextLost, and is skipped. Otherwise the
// context that made the names must still be current.
SceneRenderer::~SceneRenderer() {
    if (sky_vao_) glDeleteVertexArrays(1, &sky_vao_);
    if (instance_vbo_) glDeleteBuffers(1, &instance_vbo_);
}

// Zeroing the names matters because a new context may hand out the same numbers, and a late delete
// would then destroy some other object.
void SceneRenderer::ContextLost() {
    mesh_program_.ContextLost();
    sky_program_.ContextLost();
    sky_vao_ = 0;
    instance_vbo_ = 0;
}

// Makes new GL names without freeing old ones, so a second call belongs after ContextLost. If a
// program fails to build it returns before making the buffers, and their names stay zero.
bool SceneRenderer::Init() {
    if (!mesh_program_.Build("mesh", shaders::MeshVertex, shaders::MeshFragment)) return false;
    if (!sky_program_.Build("sky", shaders::SkyVertex, shaders::SkyFragment)) return false;
    GlProgram& m = mesh_program_;
    mu_ = {m.Uniform("u_view_proj"), m.Uniform("u_light_dir"), m.Uniform("u_light_color"),
           m.Uniform("u_ambient"),   m.Uniform("u_camera"),    m.Uniform("u_fog"),
           m.Uniform("u_fog_color")};
    GlProgram& s = sky_program_;
    su_ = {s.Uniform("u_inv_view_proj"), s.Uniform("u_top"),       s.Uniform("u_horizon"),
           s.Uniform("u_bottom"),        s.Uniform("u_sharpness"), s.Uniform("u_sun_dir"),
           s.Uniform("u_sun_color"),     s.Uniform("u_sun_cos"),   s.Uniform("u_fog"),
           s.Uniform("u_fog_color")};
    // ES needs a vertex array bound even for a draw that reads no attributes.
    glGenVertexArrays(1, &sky_vao_);
    glGenBuffers(1, &instance_vbo_);
    // Capacity only: these lists are members so that their memory is reused from frame to frame.
    translucent_.reserve(256);
    solid_.reserve(512);
    instances_.reserve(512);
    return true;
}

// glClear obeys the depth mask, so this relies on depth writes being on, as Render leaves them.
void SceneRenderer::ClearEmpty() {
    glClearColor(0.05f, 0.05f, 0.06f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The planes point inwards and have unit normals, so the dot product is a signed distance in world
// units. A sphere is rejected only when it lies wholly behind one plane; a sphere near a corner
// may pass though it is out of view, which costs a draw but loses nothing.
bool SceneRenderer::Frustum::Sees(const glm::vec3& c, float radius) const {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -radius) return false;
    return true;
}

void SceneRenderer::Render(const Camera& camera, glm::ivec2 size, bool first) {
    draw_calls_ = 0;
    triangles_ = 0;
    const RenderEnvironment& env = RenderSettings::Current();
    const Transform& ct = camera.transform();
    eye_ = ct.position();
    cam_right_ = ct.right();
    cam_up_ = ct.up();
    // These limits keep the projection finite: a viewport of no height counts as square, the near
    // plane stays above zero, the far plane stays beyond the near one, and the angle stays inside
    // 0 to 180 degrees, where the tangent is usable.
    float aspect = size.y > 0 ? float(size.x) / float(size.y) : 1.0f;
    float near_plane = std::max(camera.near_clip_plane, 1e-3f);
    float far_plane = std::max(camera.far_clip_plane, near_plane + 1e-2f);
    float fov = std::clamp(camera.field_of_view, 1.0f, 179.0f);
    view_proj_ = gl_space::ClipFromCamera(fov, aspect, near_plane, far_plane) * camera.worldToCameraMatrix();

    glViewport(0, 0, size.x, size.y);
    // Must come before the clears, as a depth clear does nothing while depth writes are off.
    glDepthMask(GL_TRUE);
    if (camera.clear_flags == CameraClearFlags::SolidColor) {
        const Color& bg = camera.background_color;
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        // Depth is cleared for each camera, or the previous camera's objects would hide this
        // one's.
        glClear(first ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) : GL_DEPTH_BUFFER_BIT);
        DrawSky(env, glm::inverse(view_proj_));
    }

    // Takes the six planes straight from the matrix. A point is inside when -w <= x <= w in clip
    // space, that is w + x >= 0 and w - x >= 0, and likewise for y and z, so each plane is the
    // last row plus or minus one of the others.
    Frustum frustum;
    for (int i = 0; i < 3; ++i) {
        glm::vec4 r3 = glm::row(view_proj_, 3), ri = glm::row(view_proj_, i);
        frustum.planes[i * 2] = r3 + ri;
        frustum.planes[i * 2 + 1] = r3 - ri;
    }
    // Sees compares against a radius in world units, which holds only once the normals have length
    // 1. The floor avoids dividing by zero.
    for (glm::vec4& p : frustum.planes) p /= std::max(glm::length(glm::vec3(p)), 1e-6f);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Sets the uniforms that the solid meshes and the terrain below share.
    BeginMeshes(env, eye_);
    translucent_.clear();

    RenderSystem& rs = RenderSystem::Get();
    solid_.clear();
    for (const MeshRenderer* r : rs.mesh_renderers) {
        std::shared_ptr<const MeshData> mesh = r->Mesh();
        if (!mesh || mesh->indices.empty()) continue;
        glm::mat4 model = r->transform().localToWorldMatrix();
        // The bounding sphere in world space. It comes from the full mesh, before a level of
        // detail is picked, because the distance to its centre is what picks the level.
        glm::vec3 centre = glm::vec3(model * glm::vec4(mesh->BoundsCenter(), 1.0f));
        float radius = mesh->BoundsRadius() * MaxScale(model);
        if (!camera.ShouldDraw(r->gameObject().layer(), centre, radius) || !frustum.Sees(centre, radius))
            continue;
        // Anything noticeably see-through waits for the sorted pass, since blending needs what is
        // behind it drawn first. The list keeps bare pointers, which are used only within this
        // call.
        if (r->color.a < 0.999f) {
            translucent_.push_back({glm::distance(centre, eye_), 0, r, KindMesh});
            continue;
        }
        if (r->lod_model) mesh = r->MeshAt(glm::distance(centre, eye_));
        // A negative determinant means the transform mirrors the mesh, as a scale of (-1, 1, 1)
        // does. Mirrored copies need the opposite winding and so cannot share a draw with plain
        // ones.
        solid_.push_back({std::move(mesh), model, {r->color.r, r->color.g, r->color.b, r->color.a}, r->unlit,
                          glm::determinant(glm::mat3(model)) < 0});
    }
    DrawSolids();
    // Terrain: each patch at the coarsest level that keeps its error within a pixel or so at this viewport.
    float pixels_per_radian = float(size.y) / (2.0f * std::tan(glm::radians(fov) * 0.5f));
    glDisable(GL_CULL_FACE);  // skirts are seen from either side
    for (const TerrainRenderer* t : rs.terrains) {
        std::shared_ptr<const TerrainLod> lod = t->Lod();
        glm::mat4 model = t->transform().localToWorldMatrix();
        if (!lod) {
            // Not a grid to draw: Mesh() says why, once.
            if (std::shared_ptr<const MeshData> mesh = t->Mesh()) DrawMesh(mesh, model, glm::vec4(1.0f), false);
            continue;
        }
        float scale = MaxScale(model);
        // Patch boxes are in the terrain's own space, so the eye is brought there rather than each
        // box into the world.
        glm::vec3 local_eye = glm::vec3(glm::inverse(model) * glm::vec4(eye_, 1.0f));
        terrain_indices_.clear();
        // A running hash of which patches are drawn and at which level, handed to Reindex along
        // with the indices. The same choice in the same order gives the same value.
        uint64_t signature = 1469598103934665603ull;
        const std::vector<uint32_t>& all = lod->mesh->indices;
        for (size_t p = 0; p < lod->patches.size(); ++p) {
            const TerrainLod::Patch& patch = lod->patches[p];
            glm::vec3 centre = glm::vec3(model * glm::vec4((patch.min + patch.max) * 0.5f, 1.0f));
            float radius = glm::length(patch.max - patch.min) * 0.5f * scale;
            if (!frustum.Sees(centre, radius)) continue;
            // The closest point of the box to the eye, or the eye itself when it is inside, giving
            // distance 0. Measuring to the centre would make a large patch underfoot seem far away
            // and too coarse.
            glm::vec3 nearest = glm::clamp(local_eye, patch.min, patch.max);
            // The distance is scaled back to world units. With a viewport 1080 pixels high and a
            // 60 degree view, pixels_per_radian is about 935, so an error of one unit seen from
            // 100 units away spans about 9 pixels.
            int level = TerrainLod::Choose(patch, glm::distance(nearest, local_eye) * scale, pixels_per_radian,
                                           TerrainPixelError);
            const TerrainLod::Level& l = patch.levels[level];
            // Each level is a range of the mesh's one index list, so the chosen ranges are joined
            // and the visible terrain goes in a single draw.
            terrain_indices_.insert(terrain_indices_.end(), all.begin() + l.first, all.begin() + l.first + l.count);
            // Patch and level make one distinct number as long as the level stays below Levels.
            // Adding 1 keeps patch 0 at level 0 from mixing in nothing.
            signature = (signature ^ (p * TerrainLod::Levels + size_t(level) + 1)) * 1099511628211ull;
        }
        if (terrain_indices_.empty()) continue;
        DrawGpuMesh(meshes_.Reindex(lod->mesh, terrain_indices_, signature), model, glm::vec4(1.0f), false);
    }
    glEnable(GL_CULL_FACE);
    // Shadows blend over the ground and are tested against its depth, so the terrain must already
    // be there.
    DrawShadows(camera, frustum);

    // No frustum test for particles, sprites and texts: only a position is at hand, and it may be
    // out of view while part of the item is still in it.
    for (const ParticleSystem* p : rs.particle_systems) {
        if (p->particleCount() == 0) continue;
        glm::vec3 at = p->transform().position();
        if (!camera.ShouldDraw(p->gameObject().layer(), at)) continue;
        translucent_.push_back({glm::distance(at, eye_), 0, p, KindParticles});
    }
    for (const SpriteRenderer* s : SpriteRenderer::Live()) {
        if (!s->sprite) continue;
        glm::vec3 at = s->transform().position();
        if (!camera.ShouldDraw(s->gameObject().layer(), at)) continue;
        translucent_.push_back({glm::distance(at, eye_), s->sorting_order, s, KindSprite});
    }
    for (const TextMesh* t : TextMesh::Live()) {
        if (t->text.empty()) continue;
        glm::vec3 at = t->transform().position();
        if (!camera.ShouldDraw(t->gameObject().layer(), at)) continue;
        translucent_.push_back({glm::distance(at, eye_), t->sorting_order, t, KindText});
    }
    if (translucent_.empty()) return;

    // Sorting order first, as sprites and texts ask; then far to near, so nearer see-through things cover.
    std::stable_sort(translucent_.begin(), translucent_.end(),
                     [](const Translucent& a, const Translucent& b) {
                         // A sprite of order 1 at distance 50 is drawn after one of order 0 at
                         // distance 5, and so covers it. Full ties keep the order of collection,
                         // because the sort is stable, so they do not swap between frames.
                         if (a.order != b.order) return a.order < b.order;
                         return a.distance > b.distance;
                     });
    glEnable(GL_BLEND);
    // Alpha is blended separately so that coverage adds up: 0.5 drawn over 0.5 leaves 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // See-through items are still hidden by solid ones but write no depth, so they cannot cut
    // holes in each other.
    glDepthMask(GL_FALSE);
    // True while the batch is open. Neighbouring particles, sprites and texts share it; a mesh
    // between them forces a flush first, or the quads queued before it would land on top of it.
    bool batching = false;
    for (const Translucent& t : translucent_) {
        if (t.kind == KindMesh) {
            if (batching) batch_.Flush();
            batching = false;
            auto* r = static_cast<const MeshRenderer*>(t.item);
            // The batch may have put another program in use, so the mesh program and its uniforms
            // are set again.
            BeginMeshes(env, eye_);
            glEnable(GL_CULL_FACE);
            DrawMesh(r->Mesh(), r->transform().localToWorldMatrix(),
                     {r->color.r, r->color.g, r->color.b, r->color.a}, r->unlit);
            continue;
        }
        if (!batching) {
            glDisable(GL_CULL_FACE);
            batch_.Begin(view_proj_, eye_, FogUniform(env), Rgb(env.fog_color));
            batching = true;
        }
        if (t.kind == KindParticles)
            DrawParticles(*static_cast<const ParticleSystem*>(t.item));
        else if (t.kind == KindSprite)
            DrawSprite(*static_cast<const SpriteRenderer*>(t.item));
        else
            DrawText(*static_cast<const TextMesh*>(t.item));
    }
    // Sends the quads still queued before the blend and depth state is settled for whatever draws
    // next.
    batch_.Flush();
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
}

void SceneRenderer::DrawSky(const RenderEnvironment& env, const glm::mat4& inverse_view_proj) {
    const SkyMaterial& sky = env.Sky();
    const Light* sun = Light::Sun();
    sky_program_.Use();
    glUniformMatrix4fv(su_.inv_view_proj, 1, GL_FALSE, glm::value_ptr(inverse_view_proj));
    glUniform3fv(su_.top, 1, glm::value_ptr(Rgb(sky.top)));
    glUniform3fv(su_.horizon, 1, glm::value_ptr(Rgb(sky.horizon)));
    glUniform3fv(su_.bottom, 1, glm::value_ptr(Rgb(sky.bottom)));
    glUniform1f(su_.sharpness, sky.horizon_sharpness);
    // A light's forward is the way its light travels, so the sun lies the opposite way. Without a
    // sun, straight up stands in.
    glm::vec3 to_sun = sun ? -sun->transform().forward() : glm::vec3(0, 1, 0);
    glUniform3fv(su_.sun_dir, 1, glm::value_ptr(to_sun));
    glUniform3fv(su_.sun_color, 1, glm::value_ptr(Rgb(sky.sun_color)));
    // The cosine at the edge of the sun's disc: a size of 2 degrees gives about 0.9994. With no
    // disc to show it is 1, the largest a cosine can be.
    glUniform1f(su_.sun_cos,
                sky.sun && sun && sky.sun_size > 0 ? std::cos(glm::radians(sky.sun_size)) : 1.0f);
    glUniform4fv(su_.fog, 1, glm::value_ptr(FogUniform(env)));
    glUniform3fv(su_.fog_color, 1, glm::value_ptr(Rgb(env.fog_color)));
    // The sky neither tests nor writes depth, so whatever is drawn later covers it. Depth writes
    // are put back below; Render sets the depth test, blending and culling itself.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(sky_vao_);
    // Three vertices with no attributes: the vertex shader has to make their positions itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    ++draw_calls_;
    ++triangles_;
}

// Reads view_proj_, so Render must have set it. Without a sun the light is black but the direction
// stays a proper unit vector, and negative intensities count as zero so that light is never
// subtracted.
void SceneRenderer::BeginMeshes(const RenderEnvironment& env, const glm::vec3& eye) {
    mesh_program_.Use();
    const Light* sun = Light::Sun();
    glm::vec3 dir = sun ? sun->transform().forward() : glm::vec3(0, -1, 0);
    glm::vec3 light = sun ? Rgb(sun->color) * std::max(sun->intensity, 0.0f) : glm::vec3(0.0f);
    glm::vec3 ambient = Rgb(env.ambient_light) * std::max(env.ambient_intensity, 0.0f);
    glUniformMatrix4fv(mu_.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj_));
    glUniform3fv(mu_.light_dir, 1, glm::value_ptr(dir));
    glUniform3fv(mu_.light_color, 1, glm::value_ptr(light));
    glUniform3fv(mu_.ambient, 1, glm::value_ptr(ambient));
    glUniform3fv(mu_.camera, 1, glm::value_ptr(eye));
    glUniform4fv(mu_.fog, 1, glm::value_ptr(FogUniform(env)));
    glUniform3fv(mu_.fog_color, 1, glm::value_ptr(Rgb(env.fog_color)));
}

namespace {
// Per-instance attributes of the mesh program, after the three of the vertex.
constexpr GLuint FirstInstanceAttribute = 3;
// Four columns of the model matrix, three of the normal matrix, the colour and the unlit flag: 4 +
// 3 + 1 + 1, at locations 3 to 11. PointInstanceAttributes and DrawGpuMesh both fill this layout
// and must change together with the shader.
constexpr GLuint InstanceAttributes = 9;

SceneRenderer::Instance MakeInstance(const glm::mat4& model, const glm::vec4& color, bool unlit) {
    SceneRenderer::Instance in{};
    // The inverse transpose keeps normals square to the surface under uneven scale: stretching x
    // by 2 halves a normal's x. The results are not unit length.
    glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(model)));
    std::copy_n(glm::value_ptr(model), 16, in.model);
    std::copy_n(glm::value_ptr(normal_matrix), 9, in.normal);
    std::copy_n(glm::value_ptr(color), 4, in.color);
    in.unlit = unlit ? 1.0f : 0.0f;
    return in;
}

// Aims the bound vertex array at the instance numbered `first`. ES 3.0 draws have no starting
// instance, so the pointers are moved instead: an Instance is 30 floats, 120 bytes, so a run
// starting at 5 begins at byte 600. The instance buffer must be bound to GL_ARRAY_BUFFER, because
// each pointer call records the buffer bound at that moment.
void PointInstanceAttributes(size_t first) {
    const size_t stride = sizeof(SceneRenderer::Instance);
    const size_t base = first * stride;
    auto at = [&](size_t offset) { return reinterpret_cast<void*>(base + offset); };
    for (GLuint i = 0; i < InstanceAttributes; ++i) {
        glEnableVertexAttribArray(FirstInstanceAttribute + i);
        // Moves on once per copy rather than once per vertex.
        glVertexAttribDivisor(FirstInstanceAttribute + i, 1);
    }
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(FirstInstanceAttribute + c, 4, GL_FLOAT, GL_FALSE, GLsizei(stride),
                              at(offsetof(SceneRenderer::Instance, model) + c * 4 * sizeof(float)));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(FirstInstanceAttribute + 4 + c, 3, GL_FLOAT, GL_FALSE, GLsizei(stride),
                              at(offsetof(SceneRenderer::Instance, normal) + c * 3 * sizeof(float)));
    glVertexAttribPointer(FirstInstanceAttribute + 7, 4, GL_FLOAT, GL_FALSE, GLsizei(stride),
                          at(offsetof(SceneRenderer::Instance, color)));
    glVertexAttribPointer(FirstInstanceAttribute + 8, 1, GL_FLOAT, GL_FALSE, GLsizei(stride),
                          at(offsetof(SceneRenderer::Instance, unlit)));
}

void SetFrontFace(bool mirrored) {
    // A mirroring transform turns the winding over.
    glFrontFace(mirrored ? (gl_space::FrontFace == GL_CW ? GL_CCW : GL_CW) : gl_space::FrontFace);
}
}  // namespace

void SceneRenderer::DrawSolids() {
    if (solid_.empty()) return;
    // Copies of one mesh (boulders, fence posts, the parts of every creature of a kind) go in one draw.
    std::sort(solid_.begin(), solid_.end(), [](const Solid& a, const Solid& b) {
        // The address order means nothing; it only brings equal meshes together. Solid things may
        // be drawn in any order because the depth test sorts them out.
        if (a.mesh.get() != b.mesh.get()) return a.mesh.get() < b.mesh.get();
        return a.mirrored < b.mirrored;
    });
    instances_.clear();
    // Built after the sort, so instance i belongs to solid i and `first` below indexes both.
    for (const Solid& s : solid_) instances_.push_back(MakeInstance(s.model, s.color, s.unlit));
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(Instance)), instances_.data(),
                 GL_STREAM_DRAW);
    for (size_t first = 0; first < solid_.size();) {
        // Stretches the run over equal neighbours: meshes A, A, mirrored A, B make runs of 2, 1
        // and 1.
        size_t end = first + 1;
        while (end < solid_.size() && solid_[end].mesh == solid_[first].mesh &&
               solid_[end].mirrored == solid_[first].mirrored)
            ++end;
        const MeshCache::GpuMesh& gpu = meshes_.Get(solid_[first].mesh);
        SetFrontFace(solid_[first].mirrored);
        glBindVertexArray(gpu.vao);
        // Bound again for the pointer calls, in case Get bound another buffer while preparing the
        // mesh.
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
        PointInstanceAttributes(first);
        GLsizei count = GLsizei(end - first);
        glDrawElementsInstanced(GL_TRIANGLES, gpu.index_count, gpu.index_type, nullptr, count);
        ++draw_calls_;
        triangles_ += (long long)(gpu.index_count / 3) * count;
        first = end;
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Also lets go of the shared meshes, so the list does not keep them alive between frames.
    solid_.clear();
}

void SceneRenderer::DrawMesh(const std::shared_ptr<const MeshData>& mesh, const glm::mat4& model,
                             const glm::vec4& color, bool unlit) {
    if (mesh) DrawGpuMesh(meshes_.Get(mesh), model, color, unlit);
}

void SceneRenderer::DrawGpuMesh(const MeshCache::GpuMesh& gpu, const glm::mat4& model, const glm::vec4& color,
                                bool unlit) {
    Instance in = MakeInstance(model, color, unlit);
    // Set for each draw, since the front face is global state and the previous mesh may have been
    // mirrored.
    SetFrontFace(glm::determinant(glm::mat3(model)) < 0);
    // Which arrays are enabled is remembered by the vertex array, and DrawSolids may have enabled
    // the instance ones on this same mesh. They are turned off here so that the constant values
    // are used; DrawSolids turns them on again for itself.
    glBindVertexArray(gpu.vao);
    // One copy: the instance comes as constant attributes.
    for (GLuint i = 0; i < InstanceAttributes; ++i) glDisableVertexAttribArray(FirstInstanceAttribute + i);
    for (GLuint c = 0; c < 4; ++c) glVertexAttrib4fv(FirstInstanceAttribute + c, in.model + c * 4);
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttrib3fv(FirstInstanceAttribute + 4 + c, in.normal + c * 3);
    glVertexAttrib4fv(FirstInstanceAttribute + 7, in.color);
    glVertexAttrib1f(FirstInstanceAttribute + 8, in.unlit);
    glDrawElements(GL_TRIANGLES, gpu.index_count, gpu.index_type, nullptr);
    glBindVertexArray(0);
    ++draw_calls_;
    triangles_ += gpu.index_count / 3;
}

// Casts one ray down per shadow and lays a soft quad where it hits. The cheap tests come first,
// and GL state is touched only once a spot is really to be drawn.
void SceneRenderer::DrawShadows(const Camera& camera, const Frustum& frustum) {
    const TrackedList<BlobShadow>& shadows = BlobShadow::Live();
    if (shadows.empty()) return;
    bool begun = false;
    for (const BlobShadow* s : shadows) {
        glm::vec3 at = s->transform().position();
        // Beyond this a spot is a pixel or two: not worth its ray.
        if (glm::distance(at, eye_) > ShadowDistance) continue;
        // The ray starts ray_lift above the object, so it still finds ground the object has sunk
        // into slightly, and ends max_height below it: a lift of 0.5 and a height of 5 make a ray
        // of 5.5.
        float reach = s->max_height + s->ray_lift;
        // Culled by the widest spot it could cast, before paying for its ray.
        float widest = s->RadiusAt(s->max_height);
        // A sphere around the stretch below the object, widened by the largest spot, so a shadow
        // stays while its caster is just out of view.
        glm::vec3 middle = at - glm::vec3(0, reach * 0.5f, 0);
        if (!camera.ShouldDraw(s->gameObject().layer(), at) || !frustum.Sees(middle, reach * 0.5f + widest))
            continue;
        RaycastHit hit;
        if (!Physics::Raycast(at + glm::vec3(0, s->ray_lift, 0), glm::vec3(0, -1, 0), reach, hit,
                              uint32_t(s->ground_mask)))
            continue;
        // The hit may be above the object because of the lift; that counts as height 0.
        float height = std::max(0.0f, at.y - hit.point.y);
        float alpha = s->OpacityAt(height);
        if (alpha <= 0.003f) continue;
        float radius = s->RadiusAt(height);
        // On ground steeper than about 78 degrees the spot lies flat instead of standing up along
        // the wall.
        glm::vec3 n = hit.normal.y > 0.2f ? hit.normal : glm::vec3(0, 1, 0);
        // Lying on the ground's slope, turned with the object's heading, lifted a little so it never flickers
        // into the ground it lies on.
        glm::vec3 ahead = s->transform().forward();
        // Takes out the part of the heading that points along the normal, leaving the part that
        // runs along the ground. An object facing straight into the ground leaves almost nothing,
        // which could not be normalized, so another direction is chosen.
        ahead -= n * glm::dot(ahead, n);
        if (glm::length(ahead) < 1e-3f) ahead = glm::abs(n.z) < 0.9f ? glm::cross(n, glm::vec3(0, 0, 1)) : glm::vec3(1, 0, 0);
        ahead = glm::normalize(ahead) * radius;
        glm::vec3 side = glm::normalize(glm::cross(n, ahead)) * radius;
        glm::vec3 c = hit.point + n * 0.04f;
        const glm::vec3 corners[4] = {c - side - ahead, c + side - ahead, c + side + ahead, c - side + ahead};
        const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        if (!begun) {
            glEnable(GL_BLEND);
            // Darkens the colour and leaves the target's alpha as it was.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pulls the quads towards the viewer in depth, on top of the small lift, so they pass
            // the test against the ground.
            glPolygonOffset(-1.0f, -2.0f);
            batch_.Begin(view_proj_, eye_);
            batch_.Use(textures_.White(), SpriteMode::SoftSpot);
            begun = true;
        }
        batch_.Quad(corners, uv, Color{0.05f, 0.06f, 0.04f, alpha});
    }
    if (!begun) return;
    // The quads must go out while the shadow state is still set. The blend function is not put
    // back here, as Render sets its own before the see-through pass.
    batch_.Flush();
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

// Expects an open batch. Additive light needs another blend function, and blending applies when
// the batch is sent, so the batch is flushed before the switch and again before switching back.
void SceneRenderer::DrawParticles(const ParticleSystem& system) {
    bool additive = system.blend == ParticleBlend::Additive;
    if (additive) {
        batch_.Flush();
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    }
    batch_.Use(textures_.White(), SpriteMode::SoftSpot);
    glm::mat4 to_world = system.SimulationToWorld();
    const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const ParticleSystem::Particle& p : system.particles()) {
        glm::vec3 c = glm::vec3(to_world * glm::vec4(p.position, 1.0f));
        float half = system.SizeOf(p) * 0.5f;
        // Built from the camera's own axes, so each quad faces the view however the system is
        // turned.
        glm::vec3 r = cam_right_ * half, u = cam_up_ * half;
        const glm::vec3 corners[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
        batch_.Quad(corners, uv, system.ColorOf(p));
    }
    if (additive) {
        batch_.Flush();
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
}

void SceneRenderer::DrawSprite(const SpriteRenderer& s) {
    const std::shared_ptr<const Sprite>& sprite = s.sprite.shared();
    TextureCache::Picture pic = textures_.Get(sprite);
    glm::vec4 rect = sprite->rect();
    glm::vec2 pivot = sprite->pivot();
    // A missing or empty picture is drawn as a square one unit wide, centred on the object.
    if (sprite->missing() || rect.z <= 0 || rect.w <= 0) {
        rect = {0, 0, SpritePixelsPerUnit, SpritePixelsPerUnit};
        pivot = {SpritePixelsPerUnit * 0.5f, SpritePixelsPerUnit * 0.5f};
    }
    // Corners relative to the pivot, in world units: a 200 by 100 picture with its pivot at (100,
    // 0) runs from (-1, 0) to (1, 1).
    glm::vec2 lo = -pivot / SpritePixelsPerUnit,
              hi = (glm::vec2(rect.z, rect.w) - pivot) / SpritePixelsPerUnit;
    glm::mat4 m = s.transform().localToWorldMatrix();
    const glm::vec2 flat[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    glm::vec3 corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = glm::vec3(m * glm::vec4(flat[i], 0.0f, 1.0f));
    glm::vec2 a = pic.uv_min, b = pic.uv_max;
    // Flipping swaps texture coordinates, not corners, so the sprite stays in place around its
    // pivot.
    if (s.flip_x) std::swap(a.x, b.x);
    if (s.flip_y) std::swap(a.y, b.y);
    const glm::vec2 uv[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
    batch_.Use(pic.texture, SpriteMode::Texture);
    batch_.Quad(corners, uv, s.color);
}

void SceneRenderer::DrawText(const TextMesh& t) {
    FontFace* face = fonts_.Get(t.font, WorldTextPixels);
    if (!face) return;
    float font_units = float(t.font_size > 0 ? t.font_size : DefaultWorldFontSize);
    // World units per pixel of the face. With character size 1, font size 0 and a 48 pixel face
    // this is 0.1 * 13 / 48, about 0.027, so the letters' nominal height is 1.3 units.
    float scale = t.character_size * WorldUnitsPerFontUnit * font_units / float(face->pixel_size());
    // Written this way round so that NaN is refused as well as zero; a negative scale goes
    // through.
    if (!(std::abs(scale) > 0)) return;
    int align = t.alignment == TextAlignment::Center ? 1 : t.alignment == TextAlignment::Right ? 2 : 0;
    layout_.Build(*face, t.text, scale, 0.0f, align);
    glm::vec2 block = layout_.size();
    // The anchor counts along rows of three: 4 is row 1, column 1, which shifts the block by half
    // its width and height, and 8 shifts it left by its full width and up by its full height.
    int row = int(t.anchor) / 3, col = int(t.anchor) % 3;
    glm::vec2 offset(col == 0   ? 0.0f
                     : col == 1 ? -block.x * 0.5f
                                : -block.x,
                     row == 0   ? 0.0f
                     : row == 1 ? block.y * 0.5f
                                : block.y);
    glm::mat4 matrix = t.transform().localToWorldMatrix();
    if (t.outline_color.a > 0) {
        Color rim = t.outline_color;
        // Lets the outline fade together with the text.
        rim.a *= t.color.a;
        // A twentieth of the letter size. The outline is four copies shifted by this much, drawn
        // first so that the text itself covers their middle.
        float d = scale * float(face->pixel_size()) * 0.05f;
        for (glm::vec2 k : {glm::vec2(d, 0), glm::vec2(-d, 0), glm::vec2(0, d), glm::vec2(0, -d)})
            layout_.Draw(batch_, matrix, offset + k, rim);
    }
    layout_.Draw(batch_, matrix, offset, t.color);
}

}  // namespace vantrel
