/*
 * Enabled settings join the render system's list and leave it when disabled; Current reads the
 * entry at the back, or the system's default environment while the list is empty.
 */
#include "platform/render/RenderSettings.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/render/RenderSystem.h"

namespace vantrel {

VANTREL_COMPONENT(RenderSettings);

RenderEnvironment& RenderSettings::Current() {
    RenderSystem& system = RenderSystem::Get();
    if (!system.render_settings.empty()) return system.render_settings.back()->environment;
    return system.default_environment;
}

void RenderSettings::EngineEnable() {
    RenderSystem::Get().render_settings.Add(this, live_slot_);
}
void RenderSettings::EngineDisable() {
    live_slot_.Leave();
}

}  // namespace vantrel
