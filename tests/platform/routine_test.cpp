#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/headless/World.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Routine.h"
#include "platform/time/Scheduler.h"
#include "platform/time/Time.h"
#include "tests/platform/AllocationCounter.h"

namespace vantrel {
namespace {

int Frame() {
    return int(Time::frameCount());
}

// Counts how many of its kind are alive, to show that a stopped routine's frame really went.
struct Guard {
    int* alive;
    explicit Guard(int* a) : alive(a) { ++*alive; }
    ~Guard() { --*alive; }
};

class Timer : public Behaviour {
public:
    int resumed_frame = -1;
    int steps = 0;
    int alive = 0;
    std::vector<std::string> trace;

    Routine cr_Scaled(float seconds) {
        co_await WaitForSeconds(seconds);
        resumed_frame = Frame();
    }
    Routine cr_Realtime(float seconds) {
        co_await WaitForSecondsRealtime(seconds);
        resumed_frame = Frame();
    }
    Routine cr_NextFrame() {
        ++steps;
        co_await NextFrame();
        resumed_frame = Frame();
    }
    Routine cr_Forever() {
        Guard g(&alive);
        for (;;) {
            ++steps;
            co_await NextFrame();
        }
    }
    Routine cr_StopSelf(bool all) {
        Guard g(&alive);
        trace.push_back("before");
        if (all)
            StopAllRoutines();
        else
            StopRoutines("cr_StopSelf");
        trace.push_back("after stop");
        co_await NextFrame();
        trace.push_back("resumed");
    }
    Routine cr_Child(float seconds, bool stop_all) {
        Guard g(&alive);
        trace.push_back("child start");
        co_await WaitForSeconds(seconds);
        trace.push_back("child end " + std::to_string(Frame()));
        if (stop_all) StopAllRoutines();
    }
    Routine cr_Parent(bool stop_all) {
        Guard g(&alive);
        trace.push_back("parent start");
        co_await cr_Child(0.5f, stop_all);
        trace.push_back("parent after child " + std::to_string(Frame()));
        co_await cr_Child(0.0f, false);
        trace.push_back("parent end " + std::to_string(Frame()));
    }
    Routine cr_DestroyOwnObject() {
        co_await NextFrame();
        DestroyImmediate(&gameObject());
        co_await NextFrame();
    }
    void Tick() { trace.push_back("tick " + std::to_string(Frame())); }
};

// Starts its routine from a chosen callback, to see which frame a next-frame wait lands on.
class LateStarter : public Behaviour {
public:
    Timer* timer = nullptr;
    int start_in_update_of = -1;
    void Update() override {
        if (Frame() == start_in_update_of) timer->StartRoutine("cr_NextFrame", timer->cr_NextFrame());
    }
};

// Counts physics steps and samples the clocks the way game code reads them.
class Clocks : public Behaviour {
public:
    int steps = 0;
    float fixed_delta = 0;
    float delta = 0;
    float unscaled_delta = 0;
    void FixedUpdate() override {
        ++steps;
        fixed_delta = Time::deltaTime();
    }
    void Update() override {
        delta = Time::deltaTime();
        unscaled_delta = Time::unscaledDeltaTime();
    }
};

TEST(Time, PhysicsStepsFollowScaledTime) {
    struct Case {
        float time_scale;
        int steps_per_second;
    };
    for (Case c : {Case{1.0f, 50}, Case{0.5f, 25}, Case{0.0f, 0}, Case{2.0f, 100}}) {
        SCOPED_TRACE(c.time_scale);
        World world;
        Time::SetTimeScale(c.time_scale);
        Clocks& clocks = GameObject::Create("clocks").AddComponent<Clocks>();
        world.RunSeconds(1.0);
        EXPECT_EQ(Frame(), 60);
        EXPECT_EQ(clocks.steps, c.steps_per_second);
        EXPECT_FLOAT_EQ(clocks.fixed_delta, c.steps_per_second > 0 ? 0.02f : 0.0f);
        EXPECT_FLOAT_EQ(clocks.delta, c.time_scale / 60.0f);
        EXPECT_FLOAT_EQ(clocks.unscaled_delta, 1.0f / 60.0f);
        EXPECT_NEAR(Time::time(), c.time_scale, 1e-5);
        EXPECT_NEAR(Time::unscaledTime(), 1.0, 1e-5);
    }
    WorldOptions thirty;
    thirty.fps = 30;
    World slow(thirty);
    slow.RunSeconds(0.5);
    EXPECT_EQ(Frame(), 15);
}

struct WaitCase {
    float time_scale;
    int scaled_frame;  // -1: never
    int realtime_frame;
};

TEST(Routine, WaitsResumeOnTheFrameTheirClockReaches) {
    const WaitCase cases[] = {{1.0f, 60, 60}, {0.5f, 120, 60}, {0.0f, -1, 60}, {2.0f, 30, 60}};
    for (const auto& c : cases) {
        for (bool realtime : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "scale " << c.time_scale << (realtime ? " realtime" : " scaled"));
            World world;
            Time::SetTimeScale(c.time_scale);
            Timer& t = GameObject::Create("t").AddComponent<Timer>();
            t.StartRoutine("cr_Wait", realtime ? t.cr_Realtime(1.0f) : t.cr_Scaled(1.0f));
            world.RunFrames(300);
            EXPECT_EQ(t.resumed_frame, realtime ? c.realtime_frame : c.scaled_frame);
        }
    }
}

TEST(Routine, AZeroWaitNeverCompletesWhilePaused) {
    World world;
    Timer& t = GameObject::Create("t").AddComponent<Timer>();
    world.RunFrames(2);
    Time::SetTimeScale(0);
    t.StartRoutine("cr_Wait", t.cr_Scaled(0.0f));
    world.RunFrames(30);
    EXPECT_EQ(t.resumed_frame, -1);
    Time::SetTimeScale(1);
    world.RunFrame();
    EXPECT_EQ(t.resumed_frame, 33);
}

TEST(Routine, FirstStepRunsInsideStartAndNextFrameMeansTheNextFrame) {
    World world;
    Timer& t = GameObject::Create("t").AddComponent<Timer>();
    EXPECT_TRUE(t.StartRoutine("cr_NextFrame", t.cr_NextFrame()));
    EXPECT_EQ(t.steps, 1);
    EXPECT_TRUE(t.IsRunning("cr_NextFrame"));
    world.RunFrame();
    EXPECT_EQ(t.resumed_frame, 1);
    EXPECT_FALSE(t.IsRunning("cr_NextFrame"));

    // Started from Update of frame 3, a one-frame wait resumes in frame 4, not later in frame 3.
    auto& starter = t.gameObject().AddComponent<LateStarter>();
    starter.timer = &t;
    starter.start_in_update_of = 3;
    world.RunFrames(2);
    EXPECT_EQ(Frame(), 3);
    EXPECT_EQ(t.resumed_frame, 1);
    world.RunFrame();
    EXPECT_EQ(t.resumed_frame, 4);

    // So does a zero-second wait.
    t.resumed_frame = -1;
    t.StartRoutine("cr_Wait", t.cr_Scaled(0.0f));
    EXPECT_EQ(t.resumed_frame, -1);
    world.RunFrame();
    EXPECT_EQ(t.resumed_frame, 5);
}

TEST(Routine, DeactivationStopsEveryRoutineButDisablingTheBehaviourDoesNot) {
    World world;
    GameObject& parent = GameObject::Create("parent");
    Timer& t = GameObject::Create("t", &parent.transform()).AddComponent<Timer>();
    t.StartRoutine("cr_Forever", t.cr_Forever());
    t.StartRoutine("cr_Forever", t.cr_Forever());
    world.RunFrames(2);
    EXPECT_EQ(t.steps, 6);

    t.SetEnabled(false);
    world.RunFrames(2);
    EXPECT_EQ(t.steps, 10);
    EXPECT_EQ(t.RoutineCount(), 2);

    parent.SetActive(false);  // a parent going inactive counts too
    EXPECT_EQ(t.RoutineCount(), 0);
    EXPECT_EQ(t.alive, 0);
    EXPECT_FALSE(t.StartRoutine("cr_Forever", t.cr_Forever()));
    EXPECT_EQ(t.alive, 0);
    parent.SetActive(true);
    t.SetEnabled(true);
    world.RunFrames(3);
    EXPECT_EQ(t.steps, 10);  // nothing restarts on reactivation

    t.StartRoutine("cr_Forever", t.cr_Forever());
    t.StartRoutine("cr_Other", t.cr_Forever());
    t.StopRoutines("cr_Forever");
    EXPECT_FALSE(t.IsRunning("cr_Forever"));
    EXPECT_TRUE(t.IsRunning("cr_Other"));
    EXPECT_EQ(t.alive, 1);

    Destroy(&t.gameObject());
    world.RunFrame();
    EXPECT_EQ(Scheduler::Get().RunningCount(), 0u);
}

TEST(Routine, ARoutineStoppingItselfEndsAtItsNextWait) {
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "StopAllRoutines" : "StopRoutines");
        World world;
        Timer& t = GameObject::Create("t").AddComponent<Timer>();
        t.StartRoutine("cr_Forever", t.cr_Forever());
        t.StartRoutine("cr_StopSelf", t.cr_StopSelf(all));
        EXPECT_FALSE(t.IsRunning("cr_StopSelf"));
        EXPECT_EQ(t.IsRunning("cr_Forever"), !all);
        world.RunFrames(3);
        EXPECT_EQ(t.trace, (std::vector<std::string>{"before", "after stop"}));
        EXPECT_EQ(t.alive, all ? 0 : 1);
    }
}

TEST(Routine, AwaitingAnotherRoutineResumesWhenItEnds) {
    World world;
    Timer& t = GameObject::Create("t").AddComponent<Timer>();
    t.StartRoutine("cr_Parent", t.cr_Parent(false));
    EXPECT_EQ(t.trace, (std::vector<std::string>{"parent start", "child start"}));
    world.RunFrames(40);
    EXPECT_EQ(t.trace, (std::vector<std::string>{"parent start", "child start", "child end 30",
                                                 "parent after child 30", "child start", "child end 31",
                                                 "parent end 31"}));
    EXPECT_EQ(t.alive, 0);

    // Stopping the outer routine ends the inner one with it.
    t.trace.clear();
    t.StartRoutine("cr_Parent", t.cr_Parent(false));
    EXPECT_EQ(t.alive, 2);
    t.StopRoutines("cr_Parent");
    EXPECT_EQ(t.alive, 0);
    world.RunFrames(40);
    EXPECT_EQ(t.trace, (std::vector<std::string>{"parent start", "child start"}));

    // An inner routine that stops everything takes its caller with it.
    t.trace.clear();
    t.StartRoutine("cr_Parent", t.cr_Parent(true));
    world.RunFrames(40);
    EXPECT_EQ(t.trace, (std::vector<std::string>{"parent start", "child start", "child end 110"}));
    EXPECT_EQ(t.alive, 0);
    EXPECT_EQ(t.RoutineCount(), 0);
}

TEST(Routine, DestroyingItsOwnObjectFromInsideIsSafe) {
    World world;
    Timer& t = GameObject::Create("t").AddComponent<Timer>();
    Ref<GameObject> object = &t.gameObject();
    t.StartRoutine("cr_DestroyOwnObject", t.cr_DestroyOwnObject());
    world.RunFrames(3);
    EXPECT_FALSE(object);
    EXPECT_EQ(Scheduler::Get().RunningCount(), 0u);
}

TEST(Routine, InvokeCallsAMemberLaterUnlessCancelledOrDeactivated) {
    World world;
    Timer& t = GameObject::Create("t").AddComponent<Timer>();
    t.Invoke("Tick", &Timer::Tick, 0.5f);
    EXPECT_TRUE(t.IsInvoking("Tick"));
    world.RunFrames(40);
    EXPECT_EQ(t.trace, (std::vector<std::string>{"tick 30"}));

    t.Invoke("Tick", &Timer::Tick, 0.5f);
    t.CancelInvoke("Tick");
    t.Invoke("Tick", &Timer::Tick, 0.5f);
    t.gameObject().SetActive(false);
    t.gameObject().SetActive(true);
    world.RunFrames(40);
    EXPECT_EQ(t.trace, (std::vector<std::string>{"tick 30"}));
}

// Starts and finishes routines every frame: the steady cycle that must not touch the heap.
class Churn : public Behaviour {
public:
    int finished = 0;
    void Update() override {
        StartRoutine("cr_Short", cr_Short());
        StartRoutine("cr_Nested", cr_Nested());
        Invoke("Done", &Churn::Done, 0.05f);
    }
    Routine cr_Short() {
        co_await NextFrame();
        ++finished;
    }
    Routine cr_Inner() { co_await WaitForSeconds(0.03f); }
    Routine cr_Nested() {
        co_await cr_Inner();
        co_await WaitForSecondsRealtime(0.02f);
        ++finished;
    }
    void Done() { ++finished; }
};

TEST(Routine, ASteadyCycleOfRoutinesAllocatesNothing) {
    World world;
    Churn& churn = GameObject::Create("churn").AddComponent<Churn>();
    world.RunFrames(30);  // warm up: frame pools and queues reach their working size
    int before = churn.finished;
    size_t allocations = 0;
    {
        AllocationCounter counter;
        world.RunFrames(120);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_GE(churn.finished - before, 3 * 110);
}

// A timer that rearms itself from inside, as a state machine does, beside a slower loop.
class Rearming : public Behaviour {
public:
    int fires = 0;
    void Start() override {
        StartRoutine("cr_Loop", cr_Loop());
        Arm();
    }
    void Arm() {
        StopRoutines("cr_Timer");
        StartRoutine("cr_Timer", cr_Timer());
    }
    Routine cr_Timer() {
        co_await WaitForSeconds(0.1f);
        ++fires;
        Arm();  // listed beside the routine still running, for a moment
    }
    Routine cr_Loop() {
        for (;;) co_await WaitForSeconds(0.25f);
    }
};

TEST(Routine, ACrowdOfTimersRearmingThemselvesAllocatesNothingFromTheFirstTime) {
    World world;
    std::vector<Rearming*> crowd;
    for (int i = 0; i < 200; ++i) crowd.push_back(&GameObject::Create("npc").AddComponent<Rearming>());
    world.RunFrames(1);  // every timer armed
    // A spare frame of the timer's size and a spare task, as any earlier play leaves behind.
    crowd[0]->StartRoutine("cr_Spare", crowd[0]->cr_Timer());
    crowd[0]->StopRoutines("cr_Spare");
    size_t allocations = 0;
    {
        AllocationCounter counter;
        world.RunSeconds(0.5f);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
    for (Rearming* r : crowd) EXPECT_GE(r->fires, 4);
}

// Once a scene is built the scheduler has room beyond what the scene runs, so that newcomers (pooled creatures
// readied at load, say) start their routines without the heap.
TEST(Routine, ABuiltSceneLeavesRoomForRoutinesBeyondItsOwn) {
    World world;
    GameObject::Create("first").AddComponent<Rearming>();
    world.RunFrames(1);
    std::vector<Rearming*> newcomers;
    for (int i = 0; i < 12; ++i) {
        newcomers.push_back(&GameObject::Create("npc").AddComponent<Rearming>());
        newcomers.back()->ReserveRoutines();
    }
    world.engine().SceneBuilt(world.engine().activeScene());
    size_t allocations = 0;
    {
        AllocationCounter counter;
        world.RunFrames(1);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
    for (Rearming* r : newcomers) EXPECT_EQ(r->RoutineCount(), 2);
}

// A behaviour of the built scene that has run nothing yet, starting a routine under a name and of a frame size
// nobody has used: its id's room and the name take no block, and the size takes its frames a run at a time, so
// a crowd of them costs the heap a few blocks, not several each.
class Wide : public Behaviour {
public:
    int woke = 0;
    Routine cr_Wide() {
        volatile char pad[1900] = {};
        co_await WaitForSeconds(0.05f);
        woke += pad[0] + 1;
    }
};

TEST(Routine, ASceneBehavioursFirstRoutineOfANewSizeTakesOneRunOfFramesNotABlockEach) {
    World world;
    std::vector<Wide*> crowd;
    for (int i = 0; i < 12; ++i) crowd.push_back(&GameObject::Create("npc").AddComponent<Wide>());
    world.RunFrames(1);
    world.engine().SceneBuilt(world.engine().activeScene());
    size_t allocations = 0;
    {
        AllocationCounter counter;
        for (Wide* w : crowd) w->StartRoutine("cr_WideNeverSeenBeforeInThisProcess", w->cr_Wide());
        allocations = counter.count();
    }
    EXPECT_LT(allocations, crowd.size() / 2);
    world.RunSeconds(0.2f);
    for (Wide* w : crowd) EXPECT_EQ(w->woke, 1);
}

// Many timers come due in one frame: earliest first, equal times in the order their waits began, and waits
// made while the frame's timers run wait for the next frame.
class Chime : public Behaviour {
public:
    std::vector<int>* log = nullptr;
    Routine cr_Chime(int id, float first, float second) {
        co_await WaitForSeconds(first);
        log->push_back(id);
        co_await WaitForSeconds(second);
        log->push_back(id);
    }
};

TEST(Routine, TimersDueInOneFrameResumeEarliestFirstTiesInTheOrderTheyBegan) {
    World world;
    // Each frame passes more scaled time than any wait here.
    Time::SetTimeScale(100);
    std::vector<int> log;
    Chime& chime = GameObject::Create("chimes").AddComponent<Chime>();
    chime.log = &log;
    constexpr int Count = 90;
    std::vector<float> first(Count), second(Count);
    uint32_t x = 7;
    for (int i = 0; i < Count; ++i) {
        // A few distinct lengths, so that many waits tie.
        x = x * 1103515245u + 12345u;
        first[size_t(i)] = 0.1f * float((x >> 16) % 13);
        x = x * 1103515245u + 12345u;
        second[size_t(i)] = 0.1f * float((x >> 16) % 7);
        chime.StartRoutine("cr_Chime", chime.cr_Chime(i, first[size_t(i)], second[size_t(i)]));
    }
    std::vector<int> want(Count);
    for (int i = 0; i < Count; ++i) want[size_t(i)] = i;
    std::stable_sort(want.begin(), want.end(), [&](int a, int b) { return first[size_t(a)] < first[size_t(b)]; });
    world.RunFrame();
    EXPECT_EQ(log, want);
    // The second waits all began in that frame, in the order the first ones ended.
    std::stable_sort(want.begin(), want.end(),
                     [&](int a, int b) { return second[size_t(a)] < second[size_t(b)]; });
    log.clear();
    world.RunFrame();
    EXPECT_EQ(log, want);
}

// Names are looked up by where their text lies, and that place can hold another name later: a routine is
// stopped by its name's text, not by the buffer it was named from.
TEST(Routine, ANameIsItsTextNotThePlaceItWasReadFrom) {
    World world;
    Timer& timer = GameObject::Create("timer").AddComponent<Timer>();
    std::string name = "cr_First";
    timer.StartRoutine(name, timer.cr_Scaled(10));
    name = "cr_Other";  // the same length, so the same buffer
    timer.StartRoutine(name, timer.cr_Scaled(10));
    timer.StopRoutines(name);
    EXPECT_EQ(timer.RoutineCount(), 1);
    name = "cr_First";
    timer.StopRoutines(name);
    EXPECT_EQ(timer.RoutineCount(), 0);
}

}  // namespace
}  // namespace vantrel
