#pragma once
// Game clocks: scaled and unscaled frame time, the fixed physics step and the time scale. Each engine owns its
// clock; Time reads the current engine's (outside any engine, a clock at rest).
#include <cstdint>

namespace vantrel {

// One engine's clock, advanced by its frames.
struct GameClock {
    float delta = 0;
    float unscaled_delta = 0;
    float fixed_delta = 0.02f;
    float time_scale = 1;
    double time = 0;
    double unscaled_time = 0;
    uint64_t frame_count = 0;
    bool in_fixed_step = false;
};

class Time {
public:
    // Inside a physics-step callback this is the physics step, as game code expects.
    static float deltaTime() { return clock_->in_fixed_step ? clock_->fixed_delta : clock_->delta; }
    static float unscaledDeltaTime() { return clock_->unscaled_delta; }
    static float fixedDeltaTime() { return clock_->fixed_delta; }
    static float timeScale() { return clock_->time_scale; }
    static void SetTimeScale(float scale);
    // Scaled game time since start, and real time since start.
    static double time() { return clock_->time; }
    static double unscaledTime() { return clock_->unscaled_time; }
    static uint64_t frameCount() { return clock_->frame_count; }
    static bool inFixedStep() { return clock_->in_fixed_step; }

private:
    friend class Engine;
    static inline GameClock at_rest_;
    static inline GameClock* clock_ = &at_rest_;
};

}  // namespace vantrel
