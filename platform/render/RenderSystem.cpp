#include "platform/render/RenderSystem.h"

#include "platform/render/ParticleSystem.h"
#include "platform/scene/EngineLocal.h"

namespace vantrel {

RenderSystem& RenderSystem::Get() {
    static EngineLocal<RenderSystem> local;
    return local.Get();
}

void RenderSystem::AfterLateUpdate(float dt) {
    // Simulation calls no game code, so the list cannot change during the walk.
    for (ParticleSystem* p : particle_systems) p->Simulate(dt);
}

}  // namespace vantrel
