#pragma once
// Game clocks: scaled and unscaled frame time, the fixed physics step and the time scale.
#include <cstdint>

namespace vantrel {

class Time {
public:
    // Inside a physics-step callback this is the physics step, as game code expects.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime() { return fixed_delta_; }
    static float timeScale() { return time_scale_; }
    static void SetTimeScale(float scale);
    // Scaled game time since start, and real time since start.
    static double time() { return time_; }
    static double unscaledTime() { return unscaled_time_; }
    static uint64_t frameCount() { return frame_count_; }
    static bool inFixedStep() { return in_fixed_step_; }

private:
    friend class Engine;
    static void Reset();
    static inline float delta_ = 0;
    static inline float unscaled_delta_ = 0;
    static inline float fixed_delta_ = 0.02f;
    static inline float time_scale_ = 1;
    static inline double time_ = 0;
    static inline double unscaled_time_ = 0;
    static inline uint64_t frame_count_ = 0;
    static inline bool in_fixed_step_ = false;
};

}  // namespace vantrel
