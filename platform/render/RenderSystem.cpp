/*
 * Finds the current engine's render system, reserves list room when a scene loads, steps the
 * particles after late update and accumulates draw statistics.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>

#include "platform/render/ParticleSystem.h"
#include "platform/scene/Engine.h"

namespace vantrel {

// Call once per drawn frame, since each call counts as one: frames of 10 and then 4 draws leave
// draws 4, total_draws 14 and max_draws 10.
void RenderStats::Frame(int frame_draws, long long frame_triangles) {
    draws = frame_draws;
    triangles = frame_triangles;
    ++frames;
    total_draws += frame_draws;
    total_triangles += frame_triangles;
    max_draws = std::max(max_draws, frame_draws);
    max_triangles = std::max(max_triangles, frame_triangles);
}

RenderSystem& RenderSystem::Get() {
    return Engine::CurrentSystem<RenderSystem>();
}

void RenderSystem::SceneLoaded(Scene&) {
    mesh_renderers.Reserve(RoomLive);
    particle_systems.Reserve(RoomLive);
    blob_shadows.Reserve(RoomLive);
}

void RenderSystem::AfterLateUpdate(float dt) {
    // Simulation calls no game code, so the list cannot change during the walk.
    for (ParticleSystem* p : particle_systems) p->Simulate(dt);
}

}  // namespace vantrel
