// The engine's split of a frame's time, which the benchmarks print.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/headless/World.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace vantrel {
namespace {

void Spin(std::chrono::microseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
    }
}

// Busy for a known time in each phase, so each share of the frame has a floor it must reach.
class Busy : public Behaviour {
public:
    void FixedUpdate() override { Spin(std::chrono::microseconds(2000)); }
    void Update() override { Spin(std::chrono::microseconds(1000)); }
    void LateUpdate() override { Spin(std::chrono::microseconds(1000)); }
};

TEST(FrameStats, EachFrameReportsItsStepsAndWhereItsTimeWentOnlyWhileAsked) {
    World world;
    GameObject::Create("busy").AddComponent<Busy>();
    FrameStats stats;
    stats.fixed_steps = -1;
    world.RunFrames(2);
    EXPECT_EQ(stats.fixed_steps, -1) << "nobody asked";

    world.engine().SetFrameStats(&stats);
    int steps = 0;
    // Six frames of 1/60 s hold five steps of 0.02 s.
    for (int i = 0; i < 6; ++i) {
        world.RunFrame();
        steps += stats.fixed_steps;
        EXPECT_GE(stats.fixed_seconds, 0.002 * stats.fixed_steps);
        EXPECT_GE(stats.update_seconds, 0.002) << "Update and LateUpdate";
        EXPECT_GE(stats.total_seconds, stats.fixed_seconds + stats.update_seconds);
    }
    EXPECT_EQ(steps, 5);

    world.engine().SetFrameStats(nullptr);
    stats = FrameStats{};
    world.RunFrames(2);
    EXPECT_EQ(stats.total_seconds, 0);
}

}  // namespace
}  // namespace vantrel
