/*
 * Keeps enabled lights in the render system's list and picks the first directional one as the sun,
 * so list order decides when several are live.
 */
#include "platform/render/Light.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/render/RenderSystem.h"

VANTREL_ENUM_NAMES(vantrel::LightType, "Directional");

namespace vantrel {

VANTREL_COMPONENT(Light);

void Light::Visit(Fields& f) {
    f("light_type", type);
    f("color", color);
    f("intensity", intensity);
}

Light* Light::Sun() {
    for (Light* l : RenderSystem::Get().lights)
        if (l->type == LightType::Directional) return l;
    return nullptr;
}

void Light::EngineEnable() {
    RenderSystem::Get().lights.Add(this, live_slot_);
}
void Light::EngineDisable() {
    live_slot_.Leave();
}

}  // namespace vantrel
