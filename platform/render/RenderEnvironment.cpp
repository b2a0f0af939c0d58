/*
 * Names the environment's fields for content, supplies a default sky when no skybox is set, and
 * turns a distance into a linear fog amount.
 */
#include "platform/render/RenderEnvironment.h"

#include <algorithm>

namespace vantrel {

void RenderEnvironment::Visit(Fields& f) {
    f("skybox", skybox);
    f("ambient_light", ambient_light);
    f("ambient_intensity", ambient_intensity);
    f("fog", fog);
    f("fog_color", fog_color);
    f("fog_start_distance", fog_start_distance);
    f("fog_end_distance", fog_end_distance);
}

const SkyMaterial& RenderEnvironment::Sky() const {
    static const SkyMaterial built_in;
    return skybox ? *skybox : built_in;
}

float RenderEnvironment::FogAmount(float distance) const {
    if (!fog) return 0.0f;
    float range = fog_end_distance - fog_start_distance;
    // An empty, reversed or NaN range becomes a hard step: start and end both 100 give 0 at 99 and
    // 1 at 100.
    if (!(range > 0)) return distance >= fog_end_distance ? 1.0f : 0.0f;
    return std::clamp((distance - fog_start_distance) / range, 0.0f, 1.0f);
}

}  // namespace vantrel
