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
    // False, with error lines, when a program does not build or the default font is missing.
    bool Init();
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
    SpriteBatch batch_;
    MeshCache meshes_;
    TextureCache textures_;
    Fonts fonts_;
    SceneRenderer scene_;
    UiRenderer ui_;
    std::vector<Camera*> cameras_;
    int frames_ = 0;
    int draw_calls_ = 0;
};

}  // namespace vantrel
