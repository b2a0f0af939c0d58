#include "platform/render/RenderSystem.h"

#include "platform/render/ParticleSystem.h"
#include "platform/scene/Engine.h"

namespace vantrel {

RenderSystem& RenderSystem::Get() {
    return Engine::CurrentSystem<RenderSystem>();
}

void RenderSystem::AfterLateUpdate(float dt) {
    // Simulation calls no game code, so the list cannot change during the walk.
    for (ParticleSystem* p : particle_systems) p->Simulate(dt);
}

}  // namespace vantrel
