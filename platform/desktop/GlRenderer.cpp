#include "platform/desktop/GlRenderer.h"

#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

namespace vantrel {

GlRenderer::GlRenderer() : scene_(batch_, meshes_, textures_, fonts_), ui_(batch_, textures_, fonts_) {}

bool GlRenderer::Init() {
    if (!batch_.Init() || !textures_.Init() || !fonts_.Init() || !scene_.Init()) return false;
    batch_.SetPlainTexture(textures_.White());
    return true;
}

void GlRenderer::Render(glm::ivec2 size) {
    glViewport(0, 0, size.x, size.y);
    Camera::AllCameras(cameras_);
    draw_calls_ = 0;
    long long triangles = 0;
    batch_.ResetCounters();
    if (cameras_.empty()) SceneRenderer::ClearEmpty();
    bool first = true;
    for (Camera* camera : cameras_) {
        scene_.Render(*camera, size, first);
        draw_calls_ += scene_.draw_calls();
        triangles += scene_.triangles();
        first = false;
    }
    glViewport(0, 0, size.x, size.y);
    ui_.Begin(glm::vec2(size));
    ui_.DrawCanvases();
    ui_.End();
    draw_calls_ += batch_.draw_calls();
    triangles += batch_.triangles();
    RenderSystem::Get().stats.Frame(draw_calls_, triangles);
    // Meshes and pictures nobody holds any more are let go now and then, not every frame.
    if (++frames_ % 300 == 0) {
        meshes_.Prune();
        textures_.Prune();
    }
}

}  // namespace vantrel
