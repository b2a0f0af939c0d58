#pragma once
// What the renderer draws, for the current engine: the live cameras, lights, render settings, mesh and
// terrain renderers and particle systems, in the order they went live. After the game's late update it
// advances every live particle system on scaled time, so particles run (and pause) the same with or without a
// window.
#include <algorithm>
#include <vector>

#include "platform/base/TrackedList.h"
#include "platform/render/RenderEnvironment.h"
#include "platform/scene/Engine.h"

namespace vantrel {

class BlobShadow;
class EffectPlayer;
class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class RenderSettings;
class TerrainRenderer;

// Draw calls and triangles: the last frame's, and totals over every frame drawn.
struct RenderStats {
    int draws = 0;
    long long triangles = 0;
    long long frames = 0;
    long long total_draws = 0;
    long long total_triangles = 0;
    int max_draws = 0;
    long long max_triangles = 0;
    void Frame(int frame_draws, long long frame_triangles);
};

class RenderSystem : public EngineSystem {
public:
    static RenderSystem& Get();

    void AfterLateUpdate(float dt) override;
    void SceneLoaded(Scene& scene) override;
    // Room taken in the lists of drawn things once a scene is built: objects coming into play (pooled
    // creatures, popups) then join without the heap.
    static constexpr size_t RoomLive = 64;

    TrackedList<Camera> cameras;
    TrackedList<Light> lights;
    TrackedList<RenderSettings> render_settings;
    TrackedList<MeshRenderer> mesh_renderers;
    TrackedList<TerrainRenderer> terrains;
    TrackedList<ParticleSystem> particle_systems;
    TrackedList<BlobShadow> blob_shadows;
    TrackedList<EffectPlayer> effect_players;
    // What the last drawn frame cost, written by the backend that draws (nothing headless).
    RenderStats stats;
    // In force while no RenderSettings is live.
    RenderEnvironment default_environment;
};

}  // namespace vantrel
