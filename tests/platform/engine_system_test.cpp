/*
 * Checks how long engine systems and services live. A system handed over with AddSystem still
 * belongs to the test, which takes it out again with RemoveSystem, while one obtained through
 * System<T>() goes down with its World. Inner blocks end one lifetime early, so that the checks
 * after them see what is left.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/headless/World.h"
#include "platform/system/Services.h"
#include "platform/time/Scheduler.h"
#include "platform/time/Time.h"

namespace vantrel {
namespace {

struct Counter : EngineSystem {
    int frames = 0;
    void BeginFrame(float) override { ++frames; }
};

// Services join the engine the first time they are used, which can be inside another system's hook.
struct Recruiter : EngineSystem {
    // The engine is given raw pointers, so each Counter needs an address that stays put while this
    // vector grows.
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
    // Two, not one: recruits added during the first frame's BeginFrame still get that frame's
    // call.
    for (auto& c : recruiter.recruits) EXPECT_EQ(c->frames, 2);
    // recruiter is destroyed before world, being declared later, so its pointers are withdrawn
    // while still valid.
    for (auto& c : recruiter.recruits) world.engine().RemoveSystem(c.get());
    world.engine().RemoveSystem(&recruiter);
}

struct Tally : EngineSystem {
    int value = 0;
    // Stays null in the second world's Tally, whose destructor then counts nothing.
    int* destroyed = nullptr;
    ~Tally() override {
        if (destroyed) ++*destroyed;
    }
};

TEST(EngineSystems, EachEngineOwnsItsSystemsAndClockAndDestroysThemWithItself) {
    int destroyed = 0;
    {
        World world;
        Tally& tally = world.engine().System<Tally>();
        tally.value = 5;
        tally.destroyed = &destroyed;
        EXPECT_EQ(&Engine::CurrentSystem<Tally>(), &tally);
        world.RunFrames(3);
        EXPECT_EQ(Time::frameCount(), 3u);
        Time::SetTimeScale(0.5f);
    }
    EXPECT_EQ(destroyed, 1);
    // The next engine may well sit at the same address; it still starts afresh.
    World world;
    EXPECT_EQ(world.engine().System<Tally>().value, 0);
    EXPECT_EQ(Time::frameCount(), 0u);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(&Scheduler::Get(), &world.engine().scheduler());
}

struct Note : Service {
    int value = 0;
};

TEST(EngineSystems, ServicesOutliveEnginesAndTheNewestIsCurrent) {
    Services outer;
    outer.Get<Note>().value = 1;
    {
        Services inner;
        EXPECT_EQ(&Services::Current(), &inner);
        EXPECT_EQ(Services::Current().Get<Note>().value, 0);
        World world(WorldOptions{}, &inner);
        EXPECT_EQ(&world.engine().services(), &inner);
    }
    // With inner gone, outer is current again.
    EXPECT_EQ(&Services::Current(), &outer);
    {
        World world(WorldOptions{}, &outer);
    }
    EXPECT_EQ(outer.Get<Note>().value, 1);
}

}  // namespace
}  // namespace vantrel
