#pragma once
// Everything the desktop draws, in OpenGL ES 3.0: the world through every live camera, then the UI over it.
// Owns the GPU caches (meshes, textures, fonts) and the programs, and must live inside the window's context.
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/desktop/Fonts.h"
#include "platform/desktop/MeshCache.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/SpriteBatch.h"
#include "platform/desktop/TextureCache.h"
#include "platform/desktop/UiRenderer.h"

namespace vantrel {

class Camera;

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;
    // False, with error lines, when a program does not build or the default font is missing.
    bool Init();
    // The world is drawn this much smaller than the screen and scaled up to it (the UI stays sharp): below 1
    // it saves a phone's GPU most of its pixel work. Clamped to [0.25, 1]; anything else means 1.
    void SetRenderScale(float scale);
    float render_scale() const { return render_scale_; }
    // The world's picture for a screen of this size: the screen itself at scale 1.
    glm::ivec2 SceneSize(glm::ivec2 screen) const;
    // The GL context was lost and a new one is current: every program, vertex array, buffer, texture and
    // glyph page is made again in it (meshes and pictures as they are next drawn). False, with error lines,
    // when the new context cannot build them.
    bool RebuildAfterContextLoss();
    // Memory is short: lets go of the GPU copies of meshes and pictures nobody holds, and of every glyph page.
    void DropUnused();
    // The world and the canvases, into the back buffer of this size.
    void Render(glm::ivec2 size);

    UiRenderer& ui() { return ui_; }
    int draw_calls() const { return draw_calls_; }

private:
    // The smaller picture the world is drawn into while the render scale is below 1.
    bool UseSceneTarget(glm::ivec2 size);
    void FreeSceneTarget();

    SpriteBatch batch_;
    MeshCache meshes_;
    TextureCache textures_;
    Fonts fonts_;
    SceneRenderer scene_;
    UiRenderer ui_;
    std::vector<Camera*> cameras_;
    int frames_ = 0;
    int draw_calls_ = 0;
    float render_scale_ = 1.0f;
    GLuint scene_fbo_ = 0, scene_color_ = 0, scene_depth_ = 0;
    glm::ivec2 scene_target_size_{0};
};

}  // namespace vantrel
