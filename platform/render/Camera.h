#pragma once
// The eye the world is drawn from: a perspective view along the Transform's +Z, its clipping planes, what
// fills the background (the sky or a plain colour), which layers it sees and how far each layer is drawn.
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/base/TrackedList.h"
#include "platform/content/Fields.h"
#include "platform/scene/Component.h"

namespace vantrel {

enum class CameraClearFlags { Skybox, SolidColor };

class Camera : public Component {
public:
    static constexpr int LayerCount = 32;

    // Vertical, in degrees.
    float field_of_view = 60.0f;
    float near_clip_plane = 0.3f;
    float far_clip_plane = 1000.0f;
    CameraClearFlags clear_flags = CameraClearFlags::Skybox;
    Color background_color{0.19f, 0.3f, 0.47f, 1.0f};
    // Bit per layer.
    int culling_mask = -1;
    // Cameras draw in increasing depth; a later one draws over an earlier one's picture.
    float depth = 0.0f;
    // Per layer, the distance beyond which its objects are not drawn; 0 (or a missing entry) leaves the layer
    // at the far plane. Set by content or by SetLayerCullDistances.
    std::vector<float> layer_cull_distances;
    // Distance measured from the camera's position (true) or along its view direction (false).
    bool layer_cull_spherical = false;

    void Visit(Fields& f) override;

    // Keeps at most LayerCount entries.
    void SetLayerCullDistances(const std::vector<float>& distances);
    // How far objects on the layer are drawn: its cull distance, or the far plane when that is 0 or beyond
    // it.
    float CullDistance(int layer) const;
    // Whether something on the layer at this world point is within the layer's draw distance and mask.
    bool ShouldDraw(int layer, const glm::vec3& world_point, float radius = 0.0f) const;

    // World to the camera's own space: +X right, +Y up, +Z ahead (our left-handed convention; the renderer
    // turns it into its API's convention in one place).
    glm::mat4 worldToCameraMatrix() const;

    // The live camera tagged "MainCamera", else the first live camera; null when there is none.
    static Camera* main();
    // Live cameras in drawing order (depth, then the order they went live), into a list the caller keeps.
    static void AllCameras(std::vector<Camera*>& out);

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    TrackedSlot live_slot_;  // in the system's live list while live
};

}  // namespace vantrel
