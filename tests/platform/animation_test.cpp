/*
 * Checks the animator by loading small controllers written as JSON, running a headless world frame
 * by frame and looking at three things: the current state, the messages a Listener component
 * heard, and the journal that the test's state behaviours write. The behaviours are registered by
 * type name, which is how the controllers' JSON refers to them. The journal and counted_enters are
 * shared by the whole process, so a test must clear them before it relies on them. Expected
 * moments are worked out from clip lengths at 60 frames a second, with checks placed a few frames
 * either side of the moment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/StateMachineBehaviour.h"
#include "platform/animation/StateMachineBehaviourRegistry.h"
#include "platform/base/Log.h"
#include "platform/content/Content.h"
#include "platform/content/Fields.h"
#include "platform/content/SceneBuilder.h"
#include "platform/headless/World.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "tests/platform/AllocationCounter.h"
#include "tests/platform/TempContent.h"

namespace vantrel {
namespace {

// What the test behaviours and message handlers saw, in order.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// The tag comes from the "fields" of the controller's JSON through Visit, so one type can mark
// several states and the journal still tells them apart.
struct RecordingSMB : StateMachineBehaviour {
    std::string tag;
    void Visit(Fields& f) override { f("tag", tag); }
    void OnStateEnter(Animator&, const AnimatorStateInfo&) override { Journal().push_back("enter " + tag); }
    // Consecutive updates are noted once, so the journal reads as a sequence of phases.
    void OnStateUpdate(Animator&, const AnimatorStateInfo&) override {
        if (Journal().empty() || Journal().back() != "update " + tag) Journal().push_back("update " + tag);
    }
    void OnStateExit(Animator&, const AnimatorStateInfo&) override { Journal().push_back("exit " + tag); }
};
VANTREL_STATE_BEHAVIOUR(RecordingSMB);

// Sends the animator straight on to another state from inside its enter callback.
struct RedirectSMB : StateMachineBehaviour {
    std::string to;
    void Visit(Fields& f) override { f("to", to); }
    void OnStateEnter(Animator& animator, const AnimatorStateInfo&) override { animator.Play(to); }
};
VANTREL_STATE_BEHAVIOUR(RedirectSMB);

// Destroys the animator's own object while the animator is still inside its enter callback, so the
// code that called the callback must not touch the animator afterwards.
struct KillSMB : StateMachineBehaviour {
    void OnStateEnter(Animator& animator, const AnimatorStateInfo&) override {
        DestroyImmediate(&animator.gameObject());
    }
};
VANTREL_STATE_BEHAVIOUR(KillSMB);

// The allocation test uses a plain counter because writing strings to the journal could itself
// allocate.
int counted_enters = 0;
struct CountingSMB : StateMachineBehaviour {
    void OnStateEnter(Animator&, const AnimatorStateInfo&) override { ++counted_enters; }
};
VANTREL_STATE_BEHAVIOUR(CountingSMB);

// Notes every message with the game time it arrived at; "AE_Hide" hides the object, as popups do.
class Listener : public Component {
public:
    struct Heard {
        std::string message;
        double time;
    };
    std::vector<Heard> heard;
    int Count(std::string_view message) const {
        int n = 0;
        // Adds the result of the comparison, 1 for a match and 0 otherwise.
        for (auto& h : heard) n += h.message == message;
        return n;
    }
    void Hear(const char* message) { heard.push_back({message, Time::time()}); }
    // The events the tests' controllers send.
    void Messages(MessageTable& m) override {
        // The plus turns a lambda without captures into a plain function pointer.
        m("AE_Done", +[](Listener& l) { l.Hear("AE_Done"); });
        m("AE_Hide", +[](Listener& l) {
            l.Hear("AE_Hide");
            l.gameObject().SetActive(false);
        });
        m("After", +[](Listener& l) { l.Hear("After"); });
        m("Early", +[](Listener& l) { l.Hear("Early"); });
        m("Late", +[](Listener& l) { l.Hear("Late"); });
        m("M", +[](Listener& l) { l.Hear("M"); });
        m("Step", +[](Listener& l) { l.Hear("Step"); });
        m("Tick", +[](Listener& l) { l.Hear("Tick"); });
        m("Tock", +[](Listener& l) { l.Hear("Tock"); });
    }
};

// The name "test" is what the animator's warnings show, as controllers/test.json, and one test
// looks for that text. The controller must be set before the first frame runs for its default
// state to be entered.
Animator& AddAnimator(GameObject& go, std::string_view controller_text) {
    auto& animator = go.AddComponent<Animator>();
    animator.controller = Asset<AnimatorController>(AnimatorController::FromText(controller_text, "test"));
    return animator;
}

// Gives an empty string when the animator has no controller, which the tests of bad and missing
// content rely on.
std::string StateOf(const Animator& animator) { return std::string(animator.GetCurrentStateInfo().name); }

// Idle and Attack both have a transition on Go, so a trigger that is not used up would show as a
// jump straight on to Walk. Run moves between Idle and Walk, Level opens Walk to Attack above 5,
// and Attack and Hurt return to Idle by exit time alone.
const char* const Basic = R"({
  "parameters": [
    {"name": "Go", "type": "trigger"},
    {"name": "Hit", "type": "trigger"},
    {"name": "Run", "type": "bool"},
    {"name": "Speed", "type": "float", "default": 1},
    {"name": "Level", "type": "int", "default": 2}
  ],
  "default_state": "Idle",
  "states": [
    {"name": "Idle", "length": 1, "loop": true, "behaviours": [{"type": "RecordingSMB", "fields": {"tag": "idle"}}]},
    {"name": "Walk", "length": 0.5, "loop": true, "speed_parameter": "Speed",
     "behaviours": [{"type": "RecordingSMB", "fields": {"tag": "walk"}}]},
    {"name": "Attack", "length": 0.5, "events": [{"time": 0.5, "message": "AE_Done"}],
     "behaviours": [{"type": "RecordingSMB", "fields": {"tag": "attack"}}]},
    {"name": "Hurt", "length": 0.3}
  ],
  "transitions": [
    {"from": "*", "to": "Hurt", "conditions": [{"parameter": "Hit"}]},
    {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "Go"}]},
    {"from": "Attack", "to": "Walk", "conditions": [{"parameter": "Go"}]},
    {"from": "Attack", "to": "Idle", "exit_time": 1},
    {"from": "Hurt", "to": "Idle", "exit_time": 1},
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Run", "is": true}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Run", "is": false}]},
    {"from": "Walk", "to": "Attack", "conditions": [{"parameter": "Level", "greater": 5}]}
  ]
})";

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The journal outlives a single test, so entries left by an earlier one would break the
        // exact comparisons.
        Journal().clear();
        Log::SetEcho(false);
    }
};

TEST_F(AnimatorTest, ATriggerIsTakenByOneTransitionAndWaitsWhileNoneCanTakeIt) {
    World world;
    Animator& a = AddAnimator(GameObject::Create("npc"), Basic);
    world.RunFrame();
    a.SetTrigger("Go");
    world.RunFrame();
    // Idle -> Attack took it, so Attack -> Walk, which wants it too, does not follow.
    EXPECT_EQ(StateOf(a), "Attack");
    EXPECT_FALSE(a.GetBool("Go"));
    // Three frames are 0.05 s, far short of Attack's 0.5 s clip, so the exit-time transition back
    // to Idle can't hide a wrong move.
    world.RunFrames(3);
    EXPECT_EQ(StateOf(a), "Attack");

    // With Run true, Walk does not fall back to Idle by itself, and Level's default of 2 keeps it
    // from moving to Attack. The trigger therefore stays untaken for the ten frames.
    a.SetBool("Run", true);
    a.Play("Walk");
    a.SetTrigger("Go");  // Walk has no transition on Go
    world.RunFrames(10);
    EXPECT_EQ(StateOf(a), "Walk");
    EXPECT_TRUE(a.GetBool("Go"));
    a.SetBool("Run", false);
    world.RunFrames(2);  // Walk -> Idle, then the waiting trigger takes Idle -> Attack
    EXPECT_EQ(StateOf(a), "Attack");
    EXPECT_FALSE(a.GetBool("Go"));

    a.Play("Idle");
    a.SetTrigger("Go");
    // The reset comes before a frame has run, so no transition gets to see the trigger.
    a.ResetTrigger("Go");
    world.RunFrames(3);
    EXPECT_EQ(StateOf(a), "Idle");
}

TEST_F(AnimatorTest, ConditionsOnBoolsFloatsAndInts) {
    World world;
    Animator& a = AddAnimator(GameObject::Create("npc"), Basic);
    world.RunFrame();
    a.SetBool("Run", true);
    world.RunFrame();
    EXPECT_EQ(StateOf(a), "Walk");
    a.SetInteger("Level", 5);  // not greater than 5
    world.RunFrames(2);
    EXPECT_EQ(StateOf(a), "Walk");
    // Sets the same parameter by its hash; the read by name further down must give the same 6.
    a.SetInteger(Animator::StringToHash("Level"), 6);
    world.RunFrame();
    EXPECT_EQ(StateOf(a), "Attack");
    EXPECT_EQ(a.GetInteger("Level"), 6);
}

// The three states differ in name, but just Hurt has a recording behaviour, so leaving A or B
// writes nothing to the journal.
std::string AnyStateController(bool to_self) {
    return std::string(R"({
      "parameters": [{"name": "Hit", "type": "trigger"}],
      "states": [{"name": "A", "length": 1, "loop": true}, {"name": "B", "length": 1, "loop": true},
                 {"name": "Hurt", "length": 1, "loop": true,
                  "behaviours": [{"type": "RecordingSMB", "fields": {"tag": "hurt"}}]}],
      "transitions": [{"from": "*", "to": "Hurt", "conditions": [{"parameter": "Hit"}],
                       "can_transition_to_self": )") +
           (to_self ? "true" : "false") + "}]}";
}

TEST_F(AnimatorTest, AnAnyStateTransitionLeavesEveryStateAndReentersOnlyWhenAllowed) {
    for (bool to_self : {false, true}) {
        SCOPED_TRACE(to_self ? "can transition to self" : "cannot transition to self");
        Journal().clear();
        World world;
        Animator& a = AddAnimator(GameObject::Create("npc"), AnyStateController(to_self));
        for (const char* from : {"A", "B"}) {
            a.Play(from);
            a.SetTrigger("Hit");
            world.RunFrame();
            EXPECT_EQ(StateOf(a), "Hurt") << "from " << from;
        }
        Journal().clear();
        a.SetTrigger("Hit");
        // Three frames give a trigger that was not used up the chance to fire again, which would
        // add a second exit and enter. Repeated updates are written once, so both expected lists
        // stay short.
        world.RunFrames(3);
        std::vector<std::string> reentered{"exit hurt", "enter hurt", "update hurt"};
        EXPECT_EQ(Journal(), to_self ? reentered : std::vector<std::string>{"update hurt"});
        // Where no transition may take it, the trigger waits.
        EXPECT_EQ(a.GetBool("Hit"), !to_self);
    }
}

// Once ends at 0.5 s: 0.45 s is still inside the clip and 0.55 s is past it. Its event sits
// exactly on the end, where sending the event and leaving the state fall in the same frame.
TEST_F(AnimatorTest, ExitTimeWaitsForItsPointOfTheClipAndLaterEventsStayUnsent) {
    World world;
    GameObject& go = GameObject::Create("npc");
    auto& ears = go.AddComponent<Listener>();
    Animator& a = AddAnimator(go, R"({
      "parameters": [{"name": "Flag", "type": "bool"}],
      "states": [
        {"name": "Next", "length": 1, "loop": true},
        {"name": "Once", "length": 0.5, "events": [{"time": 0.5, "message": "AE_Done"}]},
        {"name": "Cycle", "length": 1, "loop": true,
         "events": [{"time": 0.2, "message": "Early"}, {"time": 0.8, "message": "Late"}]}
      ],
      "transitions": [
        {"from": "Once", "to": "Next", "exit_time": 1},
        {"from": "Cycle", "to": "Next", "exit_time": 0.5, "conditions": [{"parameter": "Flag", "is": true}]}
      ]})");
    world.RunFrame();
    a.Play("Once");
    world.RunSeconds(0.45);
    EXPECT_EQ(StateOf(a), "Once");
    world.RunSeconds(0.1);
    EXPECT_EQ(StateOf(a), "Next");
    EXPECT_EQ(ears.Count("AE_Done"), 1);  // an event at the very end is sent before the state leaves
    world.RunSeconds(1);
    EXPECT_EQ(ears.Count("AE_Done"), 1);

    // A looping state leaves at its exit point of a pass: the condition came true after this pass's point.
    a.Play("Cycle");
    // The exit point of Cycle is at 0.5 s in each pass. The flag is set at 0.7 s, so the first
    // point has gone by and the next one is at 1.5 s.
    world.RunSeconds(0.7);
    a.SetBool("Flag", true);
    world.RunSeconds(0.7);  // 1.4 s in
    EXPECT_EQ(StateOf(a), "Cycle");
    world.RunSeconds(0.15);  // past 1.5 s
    EXPECT_EQ(StateOf(a), "Next");
    // Early is sent at 0.2 s and 1.2 s, and Late at 0.8 s.
    EXPECT_EQ(ears.Count("Early"), 2);
    EXPECT_EQ(ears.Count("Late"), 1);  // the one at 1.8 s never comes
    // Next has played for about 0.05 s of its 1 s clip. A larger value would mean it had not
    // started from its beginning.
    EXPECT_LT(a.GetCurrentStateInfo().normalized_time, 0.1f);
}

class AnimatorClipEvents : public ::testing::TestWithParam<int> {};

// Compares the game time of each message with the time it is due, so it catches events that are
// lost, doubled, out of order, early or late by a frame.
TEST_P(AnimatorClipEvents, FireOncePerPassAtTheirTimeAtAnyFrameRate) {
    int fps = GetParam();
    WorldOptions options;
    options.fps = fps;
    World world(options);
    GameObject& go = GameObject::Create("clock");
    auto& ears = go.AddComponent<Listener>();
    // Tock is listed before Tick though it comes later in the clip, so the order of sending must
    // follow the times and not the list.
    AddAnimator(go, R"({"states": [{"name": "Loop", "length": 0.1, "loop": true,
      "events": [{"time": 0.09, "message": "Tock"}, {"time": 0.03, "message": "Tick"}]}]})");
    world.RunFrames(int(std::lround(1.2 * fps)));  // 12 passes; at 5 fps each frame spans two
    ASSERT_EQ(ears.heard.size(), 24u);
    double frame = 1.0 / fps;
    for (size_t i = 0; i < ears.heard.size(); ++i) {
        // Two events per pass: i / 2 is the pass and an odd i is Tock. For i = 5 that is pass 2,
        // due at 0.2 + 0.09 = 0.29 s; the last, i = 23, is due at 1.19 s.
        double due = 0.1 * double(i / 2) + (i % 2 ? 0.09 : 0.03);
        EXPECT_EQ(ears.heard[i].message, i % 2 ? "Tock" : "Tick") << i;
        // Sent in the frame that reaches its time, not before and not a frame late.
        EXPECT_GE(ears.heard[i].time, due - 1e-4) << i;
        EXPECT_LT(ears.heard[i].time, due + frame + 1e-4) << i;
    }
}

// At 5 fps one frame has to send four events from two passes. At 25 fps the 0.04 s frame does not
// divide the 0.1 s pass, so some passes end in the middle of a frame.
INSTANTIATE_TEST_SUITE_P(FrameRates, AnimatorClipEvents, ::testing::Values(5, 25, 60, 120));

TEST_F(AnimatorTest, CallbacksRunExitThenEnterAndUpdateWhileTheStatePlays) {
    World world;
    GameObject& go = GameObject::Create("npc");
    auto& ears = go.AddComponent<Listener>();
    Animator& a = AddAnimator(go, Basic);
    world.RunFrame();
    // The frame that enters the default state brings no update yet; updates start with the next
    // frame.
    EXPECT_EQ(Journal(), std::vector<std::string>{"enter idle"});
    world.RunFrames(2);
    a.SetTrigger("Go");
    world.RunFrame();
    world.RunSeconds(0.6);  // the attack plays out and returns to Idle by exit time
    // Between the trigger and the end lie 0.6 s, enough for Attack's 0.5 s and a little of Idle,
    // so the list closes with Idle being updated again.
    std::vector<std::string> expected{"enter idle", "update idle", "exit idle", "enter attack",
                                      "update attack", "exit attack", "enter idle", "update idle"};
    EXPECT_EQ(Journal(), expected);
    EXPECT_EQ(ears.Count("AE_Done"), 1);
}

TEST_F(AnimatorTest, PlayEntersAStateAtOnce) {
    World world;
    Animator& a = AddAnimator(GameObject::Create("npc"), Basic);
    world.RunFrames(2);
    Journal().clear();
    a.SetBool("Run", true);  // keeps Walk from going back to Idle
    // No frame runs between this call and the checks, so the state, its start point and the
    // callbacks must all be in place when Play returns.
    a.Play("Walk", 0.5f);
    AnimatorStateInfo info = a.GetCurrentStateInfo();
    EXPECT_TRUE(info.IsName("Walk"));
    EXPECT_EQ(info.name_hash, Animator::StringToHash("Walk"));
    EXPECT_FLOAT_EQ(info.normalized_time, 0.5f);
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    EXPECT_TRUE(info.loop);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"exit idle", "enter walk"}));

    a.Play("Walk");  // playing the current state restarts it
    // The two entries from before, then "exit walk" and "enter walk": a restart is a full exit and
    // enter.
    EXPECT_EQ(Journal().size(), 4u);
    EXPECT_FLOAT_EQ(a.GetCurrentStateInfo().normalized_time, 0);
    world.RunSeconds(0.25);  // half the 0.5 s clip at speed 1
    EXPECT_NEAR(a.GetCurrentStateInfo().normalized_time, 0.5f, 0.02f);
    a.SetFloat("Speed", 2);  // the state's speed multiplier
    world.RunSeconds(0.25);
    // At speed 2, 0.25 s of play covers the whole 0.5 s clip, so 0.5 becomes 1.5. In a looping
    // state the value keeps counting passes and does not wrap at 1.
    EXPECT_NEAR(a.GetCurrentStateInfo().normalized_time, 1.5f, 0.05f);

    EXPECT_TRUE(a.HasState("Hurt"));
    EXPECT_FALSE(a.HasState("Nowhere"));
    Log::Capture cap;
    a.Play("Nowhere");
    // The second call shows that the warning comes once for a name and that an unknown state
    // leaves the current one playing.
    a.Play("Nowhere");
    EXPECT_EQ(StateOf(a), "Walk");
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(cap.Contains("no state 'Nowhere'"));
}

// The two ways to stop differ. At speed 0 the clip stands still but transitions are still taken,
// while at time scale 0 neither the clip nor the transitions move and a trigger waits.
TEST_F(AnimatorTest, SpeedZeroAndTimeScaleZeroFreezeTheClip) {
    World world;
    GameObject& go = GameObject::Create("clock");
    auto& ears = go.AddComponent<Listener>();
    Animator& a = AddAnimator(go, R"({
      "parameters": [{"name": "Go", "type": "trigger"}],
      "states": [{"name": "Loop", "length": 1, "loop": true, "events": [{"time": 0.5, "message": "Tick"}]},
                 {"name": "Other", "length": 1, "loop": true}],
      "transitions": [{"from": "Loop", "to": "Other", "conditions": [{"parameter": "Go"}]}]})");
    // Stops at 0.25 s, before the Tick at 0.5 s, so one second of wrongly running time would send
    // it.
    world.RunSeconds(0.25);
    float at = a.GetCurrentStateInfo().normalized_time;

    a.speed = 0;
    world.RunSeconds(1);
    EXPECT_FLOAT_EQ(a.GetCurrentStateInfo().normalized_time, at);
    EXPECT_EQ(ears.Count("Tick"), 0);
    a.SetTrigger("Go");  // a stopped clip still follows its conditions
    world.RunFrame();
    EXPECT_EQ(StateOf(a), "Other");

    a.speed = 1;
    // Starts Loop again at a quarter of the clip, once more short of Tick, so that the time-scale
    // half of the test begins like the first.
    a.Play("Loop", 0.25f);
    Time::SetTimeScale(0);
    a.SetTrigger("Go");
    world.RunSeconds(1);
    EXPECT_EQ(StateOf(a), "Loop");
    EXPECT_FLOAT_EQ(a.GetCurrentStateInfo().normalized_time, 0.25f);
    EXPECT_TRUE(a.GetBool("Go"));
    EXPECT_EQ(ears.Count("Tick"), 0);
    Time::SetTimeScale(1);
    // The trigger set while time stood still was kept, and the first running frame takes it.
    world.RunFrame();
    EXPECT_EQ(StateOf(a), "Other");
}

// One faulty controller: what labels it in a failure, loads says whether a controller still comes
// out of it, and logged is a piece of the one line the loader must write.
struct BadContent {
    const char* what;
    const char* text;
    bool loads;
    const char* logged;
};

TEST_F(AnimatorTest, BadControllerContentIsReportedOnceAndPlaysSafely) {
    // Each controller that loads starts in A, and a wrongly kept transition would leave A at once.
    const BadContent cases[] = {
        {"not JSON", "{\"states\": [", false, "not valid JSON"},
        {"no states", R"({"parameters": []})", false, "needs a \"states\" list"},
        {"unknown parameter",
         R"({"states": [{"name": "A"}, {"name": "B"}],
             "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Nope", "is": true}]}]})",
         true, "transition 'A -> B': condition 1: unknown parameter 'Nope'; dropped"},
        {"unknown state",
         R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "Ghost", "exit_time": 0}]})", true,
         "transition 'A -> Ghost': no state 'Ghost'"},
        {"test of the wrong kind",
         R"({"parameters": [{"name": "On", "type": "bool", "default": true}], "states": [{"name": "A"}, {"name": "B"}],
             "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "On", "greater": 0}]}]})",
         true, "a bool takes \"is\""},
        {"no condition and no exit time",
         R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B"}]})", true,
         "needs a condition or an exit time"},
        {"unknown default state", R"({"default_state": "Z", "states": [{"name": "A"}]})", true,
         "default state \"Z\" is not a state"},
        {"unknown behaviour", R"({"states": [{"name": "A", "behaviours": [{"type": "NoSuchSMB"}]}]})", true,
         "state 'A': unknown state behaviour 'NoSuchSMB'"},
        {"bad behaviour field",
         R"({"states": [{"name": "A", "behaviours": [{"type": "RecordingSMB", "fields": {"tag": 5}}]}]})", true,
         "RecordingSMB .tag: expected a string"},
        {"event outside the clip",
         R"({"states": [{"name": "A", "length": 0.5, "events": [{"time": 2, "message": "M"}]}]})", true,
         "outside the 0.5 s clip"},
        {"misspelt key", R"({"states": [{"name": "A", "lenght": 2}]})", true, "state 'A': unknown key 'lenght'"},
        {"state declared twice", R"({"states": [{"name": "A"}, {"name": "A", "loop": 3}]})", true,
         "state 'A': declared twice"},
        {"zero length", R"({"states": [{"name": "A", "length": 0}]})", true, "\"length\" must be a number"},
    };
    for (const BadContent& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        Log::Capture cap;
        auto controller = AnimatorController::FromText(c.text, "bad");
        EXPECT_EQ(bool(controller), c.loads);
        // Exactly one line, so a fault must not bring follow-up messages about the same thing. The
        // extra text prints the first line, if there is one, when the count is wrong.
        ASSERT_EQ(cap.lines().size(), 1u) << (cap.lines().empty() ? "" : cap.lines()[0].text);
        EXPECT_TRUE(cap.Contains("controllers/bad.json")) << cap.lines()[0].text;
        EXPECT_TRUE(cap.Contains(c.logged)) << cap.lines()[0].text;

        auto& a = GameObject::Create("npc").AddComponent<Animator>();
        a.controller = Asset<AnimatorController>(controller);
        // These calls use the names from the faulty cases, so a transition that should have been
        // dropped would get what it waits for and move the animator out of A.
        a.SetBool("On", true);
        a.SetTrigger("Nope");
        a.Play("Ghost");
        world.RunFrames(5);
        // A controller with a fault in one part still plays its first state, even when its default
        // state is unknown. With no controller the same calls do nothing and the name is empty.
        EXPECT_EQ(StateOf(a), c.loads ? "A" : "");
    }
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersWarnOncePerName) {
    World world;
    Animator& a = AddAnimator(GameObject::Create("npc"), Basic);
    Log::Capture cap;
    a.SetFloat("Nope", 1);
    a.SetFloat("Nope", 2);
    EXPECT_EQ(a.GetFloat("Nope"), 0);
    a.SetFloat("Run", 1);  // a bool
    a.SetTrigger("Run");
    a.SetTrigger(Animator::StringToHash("Missing"));
    // One warning each for Nope, Run and Missing. Nope is used three times and Run twice, but a
    // name is reported once, even when the second call asks for a different kind.
    EXPECT_EQ(cap.Count(LogLevel::Warning), 3);
    EXPECT_TRUE(cap.Contains("controllers/test.json: no parameter 'Nope'"));
    EXPECT_TRUE(cap.Contains("parameter 'Run' is a bool, not a float"));
    // Neither of the two mistyped writes changed the bool.
    EXPECT_FALSE(a.GetBool("Run"));
    // Triggers read and write as bools too.
    a.SetBool("Hit", true);
    EXPECT_TRUE(a.GetBool("Hit"));
    EXPECT_EQ(cap.Count(LogLevel::Warning), 3);
}

TEST_F(AnimatorTest, SceneContentNamesControllersAndAMissingOneIsReportedOnce) {
    // Made before the world so that it is destroyed after it; the folder and the content root stay
    // in place as long as the world exists.
    TempContent content;
    content.Write("controllers/walker.json", R"({"states": [{"name": "Stand", "length": 1, "loop": true}]})");
    World world;
    Log::Capture cap;
    ASSERT_TRUE(SceneBuilder::LoadSceneText(world.engine().activeScene(), R"({"objects": [
        {"name": "good", "components": [{"type": "Animator", "controller": "walker", "speed": 2}]},
        {"name": "bad", "components": [{"type": "Animator", "controller": "lost"}]},
        {"name": "bad too", "components": [{"type": "Animator", "controller": "lost"}]}]})",
                                            "scenes/t.json"));
    int missing = 0;
    for (auto& line : cap.lines()) missing += line.text.find("controllers/lost.json") != std::string::npos;
    // Two objects name the lost controller, and the count covers the whole log, so the second
    // object must not report it again.
    EXPECT_EQ(missing, 1);
    world.RunSeconds(0.25);
    Animator* good = GameObject::Find("good")->GetComponent<Animator>();
    Animator* bad = GameObject::Find("bad")->GetComponent<Animator>();
    EXPECT_EQ(StateOf(*good), "Stand");
    // At speed 2, 0.25 s plays half of the 1 s clip.
    EXPECT_NEAR(good->GetCurrentStateInfo().normalized_time, 0.5f, 0.05f);
    // The scene gave just the controller and the speed; the other two fields show their defaults,
    // so a changed default or a new field shows up here.
    EXPECT_EQ(SceneBuilder::FieldsJson(*good), R"({"controller":"walker","keep_state_on_disable":false,"speed":2.0,"unscaled_time":false})");
    cap.Clear();
    // Without a controller both calls do nothing, and together they bring a single warning.
    bad->SetBool("Any", true);
    bad->Play("Any");
    EXPECT_EQ(StateOf(*bad), "");
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
}

TEST_F(AnimatorTest, ShippedControllersLoadWithoutAWarning) {
    std::string previous = Content::Root();
    // Reads the real content folder of the source tree. The previous root is put back at the end,
    // since the root is shared with the tests that follow.
    Content::SetRoot(std::string(VANTREL_SOURCE_DIR) + "/content");
    for (const std::string& file : ContentFolderFiles("controllers", ".json")) {
        SCOPED_TRACE(file);
        Log::Capture cap;
        auto text = Content::ReadText("controllers/" + file);
        ASSERT_TRUE(text);
        // Cuts the five characters of ".json", since FromText takes the bare name: "walker.json"
        // becomes "walker".
        EXPECT_TRUE(AnimatorController::FromText(*text, file.substr(0, file.size() - 5)));
        // Any logged line fails the test and is shown in full, so the message itself tells what to
        // correct in the controller.
        for (auto& line : cap.lines()) ADD_FAILURE() << line.text;
    }
    Content::SetRoot(previous);
}

// Covers callbacks that change the animator while it is still working: an event handler that hides
// the object, an enter callback that plays another state, and one that destroys the object.
TEST_F(AnimatorTest, HandlersAndCallbacksMayHideRedirectOrDestroyTheObject) {
    World world;
    GameObject& go = GameObject::Create("popup");
    auto& ears = go.AddComponent<Listener>();
    Animator& a = AddAnimator(go, R"({
      "states": [
        {"name": "Idle", "length": 1, "loop": true},
        {"name": "Flash", "length": 0.2, "events": [{"time": 0.2, "message": "AE_Hide"}, {"time": 0.2, "message": "After"}],
         "behaviours": [{"type": "RecordingSMB", "fields": {"tag": "flash"}}]},
        {"name": "Bounce", "length": 1, "behaviours": [{"type": "RedirectSMB", "fields": {"to": "Flash"}}]},
        {"name": "Doom", "length": 1, "behaviours": [{"type": "KillSMB"}]}
      ]})");
    world.RunFrame();
    a.Play("Flash");
    world.RunSeconds(0.3);
    // AE_Hide and After are both due at 0.2 s, so they fall in the same frame. Hiding the object
    // in the first must keep the second from being sent.
    EXPECT_FALSE(go.activeSelf());
    EXPECT_EQ(ears.Count("AE_Hide"), 1);
    EXPECT_EQ(ears.Count("After"), 0);  // the animator stopped with its object

    go.SetActive(true);
    EXPECT_EQ(StateOf(a), "Idle");  // back fresh in the default state
    Journal().clear();
    a.Play("Bounce");
    EXPECT_EQ(StateOf(a), "Flash");
    // Idle and Bounce record nothing, so the journal shows one entry into Flash, made from inside
    // the Play of Bounce.
    EXPECT_EQ(Journal(), std::vector<std::string>{"enter flash"});

    // A Ref turns empty when its object is destroyed, which a plain reference can't show. After
    // Play("Doom") neither a, go nor ears may be used.
    Ref<GameObject> alive(go);
    a.Play("Doom");
    EXPECT_FALSE(alive);
    // Runs on to show that the world copes with an object that vanished in the middle of a
    // callback.
    world.RunFrames(3);
}

// Plays the same clip first with poses off, where the arm must stay put, and then with poses on,
// where it must follow the keys. SetApplyPoses is static, so it applies to animators in general
// and not to this one alone.
TEST_F(AnimatorTest, PosesFollowTheClipOnlyWhereTheyAreTurnedOn) {
    World world;
    GameObject& go = GameObject::Create("rig");
    GameObject& arm = GameObject::Create("Arm", &go.transform());
    Animator& a = AddAnimator(go, R"({
      "parameters": [{"name": "Go", "type": "trigger"}],
      "states": [{"name": "Rest", "length": 1, "loop": true,
                  "pose": [{"path": "Arm", "keys": [{"time": 0, "position": [0, 0, 0]}]}]},
                 {"name": "Wave", "length": 1,
                  "pose": [{"path": "Arm", "keys": [{"time": 0, "position": [0, 0, 0], "scale": 1},
                                                    {"time": 1, "position": [2, 0, 0], "scale": 3}]},
                           {"path": "Gone", "keys": [{"time": 0, "rotation": [0, 90, 0]}]}]}],
      "transitions": [{"from": "Rest", "to": "Wave", "conditions": [{"parameter": "Go"}], "duration": 0.25}]})");
    world.RunFrame();
    a.Play("Wave");
    world.RunSeconds(0.5);
    EXPECT_EQ(arm.transform().localPosition().x, 0);  // headless: timing only

    Animator::SetApplyPoses(true);
    a.Play("Rest");
    world.RunFrame();
    Log::Capture cap;
    a.SetTrigger("Go");
    world.RunFrame();
    EXPECT_TRUE(a.IsInTransition());
    // The blend lasts 0.25 s, so after 0.5 s the pose comes from Wave alone and can be worked out
    // from its keys.
    world.RunSeconds(0.5);
    EXPECT_FALSE(a.IsInTransition());
    float t = a.GetCurrentStateInfo().normalized_time;
    // Between the keys the position goes from 0 to 2 and the scale from 1 to 3 in a straight line:
    // at t = 0.5 that is x = 1 and scale 2.
    EXPECT_NEAR(arm.transform().localPosition().x, 2 * t, 1e-4);
    EXPECT_NEAR(arm.transform().localScale().y, 1 + 2 * t, 1e-4);
    world.RunSeconds(1);
    EXPECT_NEAR(arm.transform().localPosition().x, 2, 1e-4);  // a clip that does not loop holds its end
    // The path to Gone is missing on every frame Wave plays, yet it is reported once.
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(cap.Contains("pose path 'Gone' not found"));
}

// Keeps a looping state, a non-looping one, events, callbacks and parameter writes going, and
// expects no heap allocation in the frames that are counted.
TEST_F(AnimatorTest, SteadyPlayAllocatesNothing) {
    World world;
    GameObject& go = GameObject::Create("npc");
    auto& ears = go.AddComponent<Listener>();
    // Room for the messages is set aside beforehand, so the listener's own list does not grow
    // while allocations are counted.
    ears.heard.reserve(4096);
    Animator& a = AddAnimator(go, R"({
      "parameters": [{"name": "Speed", "type": "float", "default": 1}, {"name": "Jump", "type": "trigger"}],
      "states": [{"name": "A", "length": 0.2, "loop": true, "speed_parameter": "Speed",
                  "events": [{"time": 0.1, "message": "Step"}], "behaviours": [{"type": "CountingSMB"}]},
                 {"name": "B", "length": 0.1, "behaviours": [{"type": "CountingSMB"}]}],
      "transitions": [{"from": "A", "to": "B", "exit_time": 1, "conditions": [{"parameter": "Jump"}]},
                      {"from": "B", "to": "A", "exit_time": 1}]})");
    const int speed_id = Animator::StringToHash("Speed");
    // Half a second of play first, so that anything set up on first use is done before the count
    // begins.
    world.RunFrames(30);
    counted_enters = 0;
    size_t allocations = 0;
    {
        AllocationCounter counter;
        for (int i = 0; i < 120; ++i) {
            a.SetFloat(speed_id, 1 + 0.01f * float(i % 7));
            // Sets the trigger 12 times in the 120 frames, once every 1/6 s, so a jump is waiting
            // each time A reaches its end.
            if (i % 10 == 0) a.SetTrigger("Jump");
            world.RunFrame();
        }
        // Copied out so that the checks run after the counter is gone and can't add allocations of
        // their own.
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
    // One round of A and B takes about 0.3 s, so 2 s hold some six rounds with two enters and one
    // Step each. The bounds sit below that and prove that the counted frames really did play.
    EXPECT_GE(counted_enters, 10);
    EXPECT_GE(ears.Count("Step"), 5);
}

}  // namespace
}  // namespace vantrel
