/*
 * Turns a height above the ground into the size and darkness of a ground spot, and keeps the
 * component in the render system's list from EngineEnable until EngineDisable.
 */
#include "platform/render/BlobShadow.h"

#include <algorithm>
#include <cmath>

#include "platform/content/ComponentRegistry.h"
#include "platform/render/RenderSystem.h"

namespace vantrel {

VANTREL_COMPONENT(BlobShadow);

void BlobShadow::Visit(Fields& f) {
    f("radius", radius);
    f("opacity", opacity);
    f("max_height", max_height);
    f("ray_lift", ray_lift);
    f("ground_mask", ground_mask);
}

float BlobShadow::RadiusAt(float height) const {
    // A light from above spreads the spot a little as the object rises.
    return std::max(radius, 0.0f) * (1.0f + std::clamp(height, 0.0f, max_height) * 0.04f);
}

float BlobShadow::OpacityAt(float height) const {
    // The negated test also catches a NaN max_height, and it keeps the division below from meeting
    // zero. With the defaults, a height of 12.5 halves the opacity from 0.45 to 0.225.
    if (!(max_height > 0) || height >= max_height) return 0.0f;
    float fade = 1.0f - std::max(height, 0.0f) / max_height;
    return std::clamp(opacity, 0.0f, 1.0f) * fade;
}

const TrackedList<BlobShadow>& BlobShadow::Live() {
    return RenderSystem::Get().blob_shadows;
}

void BlobShadow::EngineEnable() {
    RenderSystem::Get().blob_shadows.Add(this, live_slot_);
}
void BlobShadow::EngineDisable() {
    live_slot_.Leave();
}

}  // namespace vantrel
