/*
 * Draws a frame in two layers: the world through each camera, then the UI on top in screen pixels.
 * Below a render scale of 1 the world goes into an offscreen framebuffer that is stretched onto
 * the screen before the UI starts. Init must succeed before Render, and both need the GL context
 * current. The sprite batch, textures and fonts serve world and UI alike, so a lost context is
 * handled here for all of them at once.
 */
#include "platform/desktop/GlRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"

#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

namespace vantrel {

// The batch and caches are declared ahead of scene_ and ui_, so they exist when passed in here and
// are destroyed after both.
GlRenderer::GlRenderer() : scene_(batch_, meshes_, textures_, fonts_), ui_(batch_, textures_, fonts_) {}

GlRenderer::~GlRenderer() {
    FreeSceneTarget();
}

void GlRenderer::SetRenderScale(float scale) {
    // 0.1 becomes 0.25 and 2 becomes 1, while 0, a negative value or NaN falls back to full size.
    render_scale_ = std::isfinite(scale) && scale > 0 ? std::clamp(scale, 0.25f, 1.0f) : 1.0f;
}

glm::ivec2 GlRenderer::SceneSize(glm::ivec2 screen) const {
    if (render_scale_ >= 0.999f) return screen;
    // At scale 0.5 a 1920x1080 screen gives 960x540; the floor of 1 keeps a tiny or zero side from
    // giving an empty renderbuffer.
    return {std::max(1, int(std::lround(float(screen.x) * render_scale_))),
            std::max(1, int(std::lround(float(screen.y) * render_scale_)))};
}

void GlRenderer::FreeSceneTarget() {
    if (scene_fbo_) glDeleteFramebuffers(1, &scene_fbo_);
    if (scene_color_) glDeleteRenderbuffers(1, &scene_color_);
    if (scene_depth_) glDeleteRenderbuffers(1, &scene_depth_);
    scene_fbo_ = scene_color_ = scene_depth_ = 0;
    scene_target_size_ = glm::ivec2(0);
}

bool GlRenderer::UseSceneTarget(glm::ivec2 size) {
    if (scene_fbo_ && scene_target_size_ == size) {
        glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo_);
        return true;
    }
    FreeSceneTarget();
    glGenFramebuffers(1, &scene_fbo_);
    glGenRenderbuffers(1, &scene_color_);
    glGenRenderbuffers(1, &scene_depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, scene_color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, scene_depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scene_color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scene_depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("Renderer: the smaller picture for the render scale cannot be made; drawing at full size");
        // The screen's framebuffer is bound again before the target goes, and with the scale back
        // at 1 later frames do not retry until SetRenderScale lowers it.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        FreeSceneTarget();
        render_scale_ = 1.0f;
        return false;
    }
    scene_target_size_ = size;
    return true;
}

bool GlRenderer::Init() {
    if (!batch_.Init() || !textures_.Init() || !fonts_.Init() || !scene_.Init()) return false;
    batch_.SetPlainTexture(textures_.White());
    return true;
}

bool GlRenderer::RebuildAfterContextLoss() {
    // All old names are forgotten before anything is made, since the new context may hand out the
    // same numbers.
    batch_.ContextLost();
    meshes_.ContextLost();
    textures_.ContextLost();
    fonts_.ContextLost();
    scene_.ContextLost();
    // The smaller picture of the render scale went with the context: made again at the next frame.
    scene_fbo_ = scene_color_ = scene_depth_ = 0;
    scene_target_size_ = glm::ivec2(0);
    // The fonts' files and FreeType stay; only their pages were on the GPU.
    if (!batch_.Init() || !textures_.Init() || !scene_.Init()) return false;
    // The white texture was made again, so the batch must be given its new name.
    batch_.SetPlainTexture(textures_.White());
    return true;
}

void GlRenderer::DropUnused() {
    meshes_.Prune();
    textures_.Prune();
    fonts_.DropFaces();
}

void GlRenderer::Render(glm::ivec2 size) {
    glm::ivec2 scene_size = SceneSize(size);
    bool scaled = scene_size != size && UseSceneTarget(scene_size);
    // When the smaller target could not be made, the world is drawn straight to the screen at full
    // size.
    if (!scaled) scene_size = size;
    glViewport(0, 0, scene_size.x, scene_size.y);
    Camera::AllCameras(cameras_);
    draw_calls_ = 0;
    long long triangles = 0;
    batch_.ResetCounters();
    if (cameras_.empty()) SceneRenderer::ClearEmpty();
    bool first = true;
    for (Camera* camera : cameras_) {
        scene_.Render(*camera, scene_size, first);
        draw_calls_ += scene_.draw_calls();
        triangles += scene_.triangles();
        first = false;
    }
    if (scaled) {
        // Up to the screen, smoothly; the UI then draws at the screen's own pixels.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, scene_size.x, scene_size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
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
