/*
 * Prepares an engine for a fixed-rate run and steps it. The constructor settles frame rate,
 * content folder and random seed before the engine exists, and both run methods come down to
 * RunFrame.
 */
#include "platform/headless/World.h"

#include <cmath>

#include "platform/base/Random.h"
#include "platform/content/Content.h"
#include "platform/content/SceneBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/system/Services.h"

namespace vantrel {

World::World(WorldOptions options, Services* services) : options_(std::move(options)) {
    if (options_.fps <= 0) options_.fps = 60;
    if (!options_.content_root.empty()) Content::SetRoot(options_.content_root);
    Random::InitState(options_.seed);
    engine_ = services ? std::make_unique<Engine>(*services) : std::make_unique<Engine>();
}

World::~World() = default;

bool World::LoadScene(std::string_view name) { return SceneBuilder::LoadActiveScene(*engine_, name); }

void World::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) RunFrame();
}

void World::RunSeconds(double seconds) {
    // The small subtraction absorbs rounding: 0.07 seconds at 100 fps computes as slightly over 7
    // and would otherwise run 8 frames.
    int frames = int(std::ceil(seconds * options_.fps - 1e-9));
    RunFrames(frames);
}

}  // namespace vantrel
