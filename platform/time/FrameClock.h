#pragma once
// A host's frame clock on real time: the step of each frame is the time since the one before, at most a
// second (a debugger, a dragged window), and never the time the app spent in the background. Frames come at
// most 60 times a second, however fast the display refreshes.
#include <chrono>

namespace vantrel {

class FrameClock {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr float MaxFps = 60;
    static constexpr float MaxStep = 1;

    // The time between frames on a display of this refresh rate (0 or less: one that does not say).
    static float Period(float refresh_rate);

    explicit FrameClock(float period = 1.0f / MaxFps) : period_(period) {}
    float period() const { return period_; }
    void Start(Clock::time_point now) { last_ = now; }
    // The step for the next frame, measured up to `now`, and the real time measured.
    float Tick(Clock::time_point now);
    float last_real() const { return last_real_; }
    // The app comes back from the background: what passed since the last tick does not count, and the
    // next step is one period.
    void Resume() { resumed_ = true; }

private:
    float period_;
    Clock::time_point last_{};
    float last_real_ = 0;
    bool resumed_ = false;
};

}  // namespace vantrel
