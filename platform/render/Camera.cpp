/*
 * Decides what a camera sees and from where: draw distances per layer, a mask and distance test
 * for single objects, the view matrix, and the choice and order of live cameras. ShouldDraw takes
 * its limit from CullDistance, while main and AllCameras read the render system's list, which a
 * camera joins in EngineEnable and leaves in EngineDisable.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/content/ComponentRegistry.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

VANTREL_ENUM_NAMES(vantrel::CameraClearFlags, "Skybox", "SolidColor");

namespace vantrel {

VANTREL_COMPONENT(Camera);

void Camera::Visit(Fields& f) {
    f("field_of_view", field_of_view);
    f("near_clip_plane", near_clip_plane);
    f("far_clip_plane", far_clip_plane);
    f("clear_flags", clear_flags);
    f("background_color", background_color);
    f("culling_mask", culling_mask);
    f("depth", depth);
    f("layer_cull_distances", layer_cull_distances);
    f("layer_cull_spherical", layer_cull_spherical);
}

void Camera::SetLayerCullDistances(const std::vector<float>& distances) {
    size_t n = std::min(distances.size(), size_t(LayerCount));
    layer_cull_distances.assign(distances.begin(), distances.begin() + std::ptrdiff_t(n));
}

float Camera::CullDistance(int layer) const {
    float far = far_clip_plane;
    if (layer < 0 || layer >= LayerCount || size_t(layer) >= layer_cull_distances.size()) return far;
    float d = layer_cull_distances[size_t(layer)];
    // A negative or broken entry would hide the layer entirely; content means "not limited" by it.
    if (!std::isfinite(d) || d <= 0 || d > far) return far;
    return d;
}

bool Camera::ShouldDraw(int layer, const glm::vec3& world_point, float radius) const {
    // The range test has to come before the shift: shifting a 32-bit value by 32 or more, or by a
    // negative count, is undefined.
    if (layer < 0 || layer >= LayerCount || !(uint32_t(culling_mask) & (1u << layer))) return false;
    const Transform& t = transform();
    glm::vec3 offset = world_point - t.position();
    float distance = layer_cull_spherical ? glm::length(offset) : glm::dot(offset, t.forward());
    // Taking off the radius keeps an object until its nearest point passes the limit: at distance
    // 105 with radius 10 it counts as 95 and passes a limit of 100. Measured along the view
    // direction, points behind the camera come out negative and pass as well.
    return distance - std::max(radius, 0.0f) <= CullDistance(layer);
}

glm::mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Without scale: a scaled camera object must not squash the picture.
    glm::mat4 camera_to_world = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(camera_to_world);
}

Camera* Camera::main() {
    auto& cameras = RenderSystem::Get().cameras;
    for (Camera* c : cameras)
        if (c->CompareTag("MainCamera")) return c;
    return cameras.empty() ? nullptr : cameras.front();
}

void Camera::AllCameras(std::vector<Camera*>& out) {
    const auto& live = RenderSystem::Get().cameras;
    out.assign(live.begin(), live.end());
    // Stability keeps cameras of equal depth in list order: depths 1, 0, 0 come out as the second,
    // the third, then the first.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

void Camera::EngineEnable() {
    RenderSystem::Get().cameras.Add(this, live_slot_);
}
void Camera::EngineDisable() {
    live_slot_.Leave();
}

}  // namespace vantrel
