#pragma once
// The headless host: an engine stepped frame by frame at a fixed frame rate, as fast as the machine allows.
// Tests, the headless runner and benchmarks drive the game through it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/Engine.h"

namespace vantrel {

struct WorldOptions {
    int fps = 60;
    uint32_t seed = 12345;
    // Empty keeps the current content folder.
    std::string content_root;
};

class Services;

class World {
public:
    // The engine takes `services`, or the current ones (Services::Current()) when none are given.
    explicit World(WorldOptions options = {}, Services* services = nullptr);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Engine& engine() { return *engine_; }
    int fps() const { return options_.fps; }
    float frame_time() const { return 1.0f / float(options_.fps); }

    // Replaces the active scene with content/scenes/NAME.json now; false if it could not be read.
    bool LoadScene(std::string_view name);
    void RunFrame() { engine_->Frame(frame_time()); }
    void RunFrames(int frames);
    // Whole frames covering at least this much real (unscaled) time.
    void RunSeconds(double seconds);

private:
    WorldOptions options_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace vantrel
