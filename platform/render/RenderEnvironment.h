#pragma once
// The look of the scene as a whole: the sky, the ambient light and linear distance fog. RenderSettings
// carries one in a scene; the renderer reads the one in force.
#include "platform/content/Fields.h"
#include "platform/render/SkyMaterial.h"

namespace vantrel {

struct RenderEnvironment {
    // Empty draws the built-in default sky.
    Asset<SkyMaterial> skybox;
    Color ambient_light{0.45f, 0.45f, 0.5f, 1.0f};
    // Multiplies ambient_light.
    float ambient_intensity = 1.0f;
    bool fog = false;
    Color fog_color{0.7f, 0.78f, 0.85f, 1.0f};
    // Distances from the camera where the fog starts and where it hides everything.
    float fog_start_distance = 0.0f;
    float fog_end_distance = 300.0f;

    void Visit(Fields& f);

    // The sky to draw: the skybox, or the built-in one.
    const SkyMaterial& Sky() const;
    // How much a point at this distance is fogged: 0 clear, 1 fully the fog colour; 0 with fog off.
    float FogAmount(float distance) const;
};

}  // namespace vantrel
