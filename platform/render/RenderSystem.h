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

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class RenderSettings;
class TerrainRenderer;

class RenderSystem : public EngineSystem {
public:
    static RenderSystem& Get();

    void AfterLateUpdate(float dt) override;

    TrackedList<Camera> cameras;
    TrackedList<Light> lights;
    TrackedList<RenderSettings> render_settings;
    TrackedList<MeshRenderer> mesh_renderers;
    TrackedList<TerrainRenderer> terrains;
    TrackedList<ParticleSystem> particle_systems;
    // In force while no RenderSettings is live.
    RenderEnvironment default_environment;
};

}  // namespace vantrel
