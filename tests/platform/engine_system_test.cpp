#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/headless/World.h"
#include "platform/scene/EngineLocal.h"

namespace vantrel {
namespace {

struct Counter : EngineSystem {
    int frames = 0;
    void BeginFrame(float) override { ++frames; }
};

// Services join the engine the first time they are used, which can be inside another system's hook.
struct Recruiter : EngineSystem {
    std::vector<std::unique_ptr<Counter>> recruits;
    void BeginFrame(float) override {
        if (!recruits.empty()) return;
        for (int i = 0; i < 32; ++i)
            Engine::Get().AddSystem(recruits.emplace_back(std::make_unique<Counter>()).get());
    }
};

TEST(EngineSystem, AddedDuringAHookJoinsSafely) {
    World world;
    Recruiter recruiter;
    world.engine().AddSystem(&recruiter);
    world.RunFrames(2);
    for (auto& c : recruiter.recruits) EXPECT_EQ(c->frames, 2);
    for (auto& c : recruiter.recruits) world.engine().RemoveSystem(c.get());
    world.engine().RemoveSystem(&recruiter);
}

struct Tally : EngineSystem {
    int value = 0;
};

TEST(EngineLocal, EachEngineGetsItsOwnState) {
    EngineLocal<Tally> local;
    {
        World world;
        local.Get().value = 5;
        EXPECT_EQ(local.Get().value, 5);
    }
    // The next engine may well sit at the same address; it still starts afresh.
    World world;
    EXPECT_EQ(local.Get().value, 0);
}

}  // namespace
}  // namespace vantrel
