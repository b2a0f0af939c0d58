/*
 * Tests object lifecycle, activation, copying, destruction, lookup, transforms and scene switches
 * by running a headless World and checking what the objects report. The tests that need a scene
 * build a World first, create objects or load JSON scenes, step frames by hand, and then compare
 * results. Probe components write their callbacks into one list that is shared by the whole test
 * program, so a test that reads the list clears it beforehand. Other small components act from
 * inside a callback, spawning, moving or destroying objects, to check that the engine copes with
 * changes made while it is walking its own lists. Scene switches take effect only when a frame is
 * run, and background loads are polled for a bounded number of frames.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/content/SceneBuilder.h"
#include "platform/headless/World.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneWalk.h"
#include "platform/time/Time.h"
#include "tests/platform/TempContent.h"

namespace vantrel {
namespace {

// Every callback of every probe, as "object:Callback", in the order they happened.
std::vector<std::string>& Calls() {
    // A function-local static is built on first use and lives until the program ends, so entries
    // carry over from one test to the next unless a test clears them.
    static std::vector<std::string> calls;
    return calls;
}

// Picks one object's callbacks out of the shared list and strips the name, so "life:Start" becomes
// "Start". Objects with the same name are merged, as are several probes on one object.
std::vector<std::string> CallsOf(const std::string& object) {
    std::vector<std::string> out;
    // The colon is part of the prefix, so asking for "a" does not also match "a1:Awake". Searching
    // backwards from position 0 can only match at the very start, which makes this a prefix test.
    for (auto& c : Calls())
        if (c.rfind(object + ":", 0) == 0) out.push_back(c.substr(object.size() + 1));
    return out;
}

// Records its callbacks twice over: in the shared list under the object's name, which shows order
// across objects, and in its own counters, which tell apart probes whose objects share a name.
class SceneTestProbe : public Behaviour {
public:
    int enables = 0;
    int disables = 0;
    bool child_active_on_enable = false;
    void Awake() override { Note("Awake"); }
    void OnEnable() override {
        ++enables;
        Note("OnEnable");
    }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override {
        ++disables;
        Note("OnDisable");
    }
    void OnDestroy() override { Note("OnDestroy"); }
    void Messages(MessageTable& m) override {
        // The unary plus turns the captureless lambda into a plain function pointer. Only
        // "Method1" is entered, so a message with another name finds no handler here, which the
        // SendMessage test relies on.
        m("Method1", +[](SceneTestProbe& p) { p.Note("Method1"); });
    }
    void Note(const char* what) { Calls().push_back(name() + ":" + what); }
};
// The scene texts below name this type as a string, so it has to be known by name and not only as
// a C++ type.
VANTREL_COMPONENT(SceneTestProbe);

// Tells the repeated callbacks from the one-time ones. Which of the three comes first for a new
// object depends on the point in the frame at which it was created.
bool IsPerFrame(const std::string& call) {
    return call == "FixedUpdate" || call == "Update" || call == "LateUpdate";
}

TEST(Lifecycle, RunsInOrderFromCreationToDestruction) {
    World world;
    Calls().clear();
    GameObject& object = GameObject::Create("life");
    object.AddComponent<SceneTestProbe>();
    GameObject& asleep = GameObject::Create("asleep");
    // Switched off before the probe is added, because adding a component to an active object runs
    // Awake and OnEnable at once.
    asleep.SetActive(false);
    asleep.AddComponent<SceneTestProbe>();
    world.RunFrames(2);  // at 60 frames a second the first physics step falls in frame 2
    // Destroy only marks the object. It still gets a full third frame, and OnDisable and OnDestroy
    // follow at the end of that frame, which is why the expected list holds a third round of
    // per-frame calls before them.
    Destroy(&object);
    Destroy(&asleep);
    world.RunFrame();
    EXPECT_TRUE(CallsOf("asleep").empty());  // an object never active gets no callback at all
    // Frame 1 gives Awake to LateUpdate with no FixedUpdate, frames 2 and 3 each give FixedUpdate,
    // Update and LateUpdate, and the last two entries come from the destruction.
    EXPECT_EQ(CallsOf("life"), (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update", "LateUpdate",
                                                         "FixedUpdate", "Update", "LateUpdate", "FixedUpdate",
                                                         "Update", "LateUpdate", "OnDisable", "OnDestroy"}));
}

// The points at which the spawner below can create its object. Routine stands for code resumed
// inside a coroutine, which is not a callback of its own.
enum class SpawnPhase { Awake, Start, FixedUpdate, Update, Routine, LateUpdate, OnDestroy };

// Creates one probed object from inside the chosen callback. Each callback reports its phase to
// When, which acts only on the one that matches, so a single class covers all the cases.
class SceneTestSpawner : public Behaviour {
public:
    SpawnPhase phase = SpawnPhase::Update;
    bool spawned = false;
    void Awake() override { When(SpawnPhase::Awake); }
    void Start() override {
        When(SpawnPhase::Start);
        // The coroutine is started only for its own case, so the other cases run without one.
        if (phase == SpawnPhase::Routine) StartRoutine("cr_Spawn", cr_Spawn());
    }
    void FixedUpdate() override { When(SpawnPhase::FixedUpdate); }
    void Update() override { When(SpawnPhase::Update); }
    void LateUpdate() override { When(SpawnPhase::LateUpdate); }
    void OnDestroy() override { When(SpawnPhase::OnDestroy); }
    Routine cr_Spawn() {
        // Waits a frame first, so that the spawn happens when the coroutine is resumed and not
        // inside the Start call that launched it.
        co_await NextFrame();
        When(SpawnPhase::Routine);
    }
    void When(SpawnPhase now) {
        // Update and its like come round every frame; the flag limits the spawner to one object,
        // so the test reads the calls of a single probe.
        if (now != phase || spawned) return;
        // Set before the object is created, so that the guard already holds while the new object's
        // own callbacks run.
        spawned = true;
        GameObject::Create("spawned").AddComponent<SceneTestProbe>();
    }
};

TEST(Lifecycle, ObjectsCreatedDuringAFrameStartBeforeTheirFirstPerFrameCallback) {
    const SpawnPhase phases[] = {SpawnPhase::Awake,    SpawnPhase::Start,   SpawnPhase::FixedUpdate,
                                 SpawnPhase::Update,   SpawnPhase::Routine, SpawnPhase::LateUpdate,
                                 SpawnPhase::OnDestroy};
    for (SpawnPhase phase : phases) {
        SCOPED_TRACE(int(phase));
        World world;
        Calls().clear();
        // Inactive while set up, so that Awake sees the chosen phase.
        GameObject& host = GameObject::Create("host");
        host.SetActive(false);
        // The host is inactive here, so the spawner has not woken yet. Awake runs in the SetActive
        // call that follows, by which time the phase is set.
        host.AddComponent<SceneTestSpawner>().phase = phase;
        host.SetActive(true);
        world.RunFrames(3);
        // The OnDestroy case spawns only once the host goes, so the first three frames pass
        // without a spawned object, and the three after this give it time to start and reach a
        // per-frame callback.
        if (phase == SpawnPhase::OnDestroy) Destroy(&host);
        world.RunFrames(3);

        std::vector<std::string> calls = CallsOf("spawned");
        // An ASSERT leaves the test on failure, which protects the indexing up to calls[3] below.
        ASSERT_GE(calls.size(), 4u);
        EXPECT_EQ(calls[0], "Awake");
        EXPECT_EQ(calls[1], "OnEnable");
        EXPECT_EQ(calls[2], "Start");
        EXPECT_TRUE(IsPerFrame(calls[3])) << calls[3];
    }
}

// What an object saw in Awake while its scene was being loaded.
class SceneTestAwakeCheck : public Behaviour {
public:
    int value = 0;
    std::string partner_name;
    Ref<SceneTestAwakeCheck> partner;

    // Starts at a value that neither object in the scene text uses, so a missed Awake cannot pass
    // for a correct one.
    int value_in_awake = -1;
    bool partner_ref_in_awake = false;
    bool partner_found_in_awake = false;
    bool child_found_in_awake = false;

    // Names the fields that the scene text may set. The results noted in Awake are left out, so
    // they can only come from the callback.
    void Visit(Fields& f) override {
        f("value", value);
        f("partner_name", partner_name);
        f("partner", partner);
    }
    void Awake() override {
        // Everything is copied at this moment, because looking again after loading would not show
        // whether the data was there in time.
        value_in_awake = value;
        partner_ref_in_awake = bool(partner);
        partner_found_in_awake = GameObject::Find(partner_name) != nullptr;
        child_found_in_awake = GetComponentInChildren<SceneTestProbe>() != nullptr;
    }
};
VANTREL_COMPONENT(SceneTestAwakeCheck);

TEST(Lifecycle, SceneLoadAwakesSeeFieldsAndEveryOtherObject) {
    World world;
    // The references run both ways: A points forward to B, which comes later in the text, and B
    // points back to A. An Awake run as soon as each object was read would therefore fail for A.
    // B's partner_name is a path, so it also looks up A's child.
    const char* scene = R"({"objects": [
        {"id": "a", "name": "A",
         "components": [{"type": "SceneTestAwakeCheck", "value": 1, "partner_name": "B", "partner": "b"}],
         "children": [{"name": "Kid", "components": [{"type": "SceneTestProbe"}]}]},
        {"id": "b", "name": "B",
         "components": [{"type": "SceneTestAwakeCheck", "value": 2, "partner_name": "A/Kid", "partner": "a"}]}
    ]})";
    Log::Capture log;
    ASSERT_TRUE(SceneBuilder::LoadSceneText(world.engine().activeScene(), scene, "scenes/awake.json"));
    // A field or reference that could not be resolved might only be logged, so a quiet log is part
    // of the expected result.
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
    auto* a = GameObject::Find("A")->GetComponent<SceneTestAwakeCheck>();
    auto* b = GameObject::Find("B")->GetComponent<SceneTestAwakeCheck>();
    for (auto* check : {a, b}) {
        SCOPED_TRACE(check->name());
        EXPECT_EQ(check->value_in_awake, check->value);
        EXPECT_TRUE(check->partner_ref_in_awake);
        EXPECT_TRUE(check->partner_found_in_awake);
    }
    EXPECT_TRUE(a->child_found_in_awake);
}

// Activation steps on a parent P with one child C, both active with a probe at first.
struct ActivationCase {
    const char* steps;  // "P-" deactivates P, "C+" activates C, ...
    // Totals include the first OnEnable, which comes from adding the probe to an active object.
    // The empty script therefore expects 1 enable and 0 disables for both.
    int parent_enables, parent_disables, child_enables, child_disables;
    bool child_active;
};

TEST(Activation, ParentAndChildChangesCallEnableAndDisableOncePerChange) {
    // A change counts only when it alters whether the object is active in the hierarchy. In
    // "C-P-C+" the child is disabled once by C-, and C+ has no effect under an inactive parent, so
    // it stays at 1 and 1. In "P-P-P+P+" the repeated steps add nothing. In "C-C+C-C+" the child
    // is enabled 1 + 2 = 3 times and disabled twice.
    const ActivationCase cases[] = {
        {"", 1, 0, 1, 0, true},         {"P-", 1, 1, 1, 1, false},      {"P-P+", 2, 1, 2, 1, true},
        {"P-P-P+P+", 2, 1, 2, 1, true}, {"C-P-P+", 2, 1, 1, 1, false},  {"C-P-C+", 1, 1, 1, 1, false},
        {"C-P-C+P+", 2, 1, 2, 1, true}, {"P-C-C+P+", 2, 1, 2, 1, true}, {"C-C+C-C+", 1, 0, 3, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        World world;
        GameObject& parent = GameObject::Create("P");
        GameObject& child = GameObject::Create("C", &parent.transform());
        auto& pp = parent.AddComponent<SceneTestProbe>();
        auto& cp = child.AddComponent<SceneTestProbe>();
        // Reads the script two characters at a time, a letter and a sign. The empty script runs no
        // step at all.
        for (const char* s = c.steps; s[0] && s[1]; s += 2)
            (s[0] == 'P' ? parent : child).SetActive(s[1] == '+');
        EXPECT_EQ(pp.enables, c.parent_enables);
        EXPECT_EQ(pp.disables, c.parent_disables);
        EXPECT_EQ(cp.enables, c.child_enables);
        EXPECT_EQ(cp.disables, c.child_disables);
        EXPECT_EQ(child.activeInHierarchy(), c.child_active);
        EXPECT_EQ(cp.isActiveAndEnabled(), c.child_active);
    }
}

// Moves a sibling elsewhere from inside the callback, which must not make the change skip anyone.
class SceneTestMover : public Behaviour {
public:
    Ref<Transform> move;
    Ref<Transform> to;
    void OnEnable() override { Move(); }
    void OnDisable() override { Move(); }
    // Works once: the reference is cleared after the move, so later callbacks leave the hierarchy
    // alone. While move or to is unset nothing happens, which covers the OnEnable that comes with
    // adding the component.
    void Move() {
        if (move && to) move->SetParent(to.get());
        move = nullptr;
    }
};

TEST(Activation, ACallbackThatMovesAnObjectLeavesNoObjectHalfChanged) {
    for (bool activating : {false, true}) {
        SCOPED_TRACE(activating);
        World world;
        GameObject& other = GameObject::Create("other");
        GameObject& parent = GameObject::Create("parent");
        GameObject& a = GameObject::Create("a", &parent.transform());
        GameObject& b = GameObject::Create("b", &parent.transform());
        GameObject& c = GameObject::Create("c", &parent.transform());
        auto& bp = b.AddComponent<SceneTestProbe>();
        auto& cp = c.AddComponent<SceneTestProbe>();
        // When the test is about activating, the parent is switched off before the mover is added,
        // so that the mover's first OnEnable comes from the SetActive call being tested.
        if (activating) parent.SetActive(false);
        auto& mover = a.AddComponent<SceneTestMover>();
        mover.move = &a.transform();  // a moves itself out of the list being walked
        mover.to = &other.transform();
        // The callback of a fires during this call and takes a out of the parent's children, while
        // b and c still wait for their turn. If the walk went by index over the live list, b would
        // slide into a's place and be skipped.
        parent.SetActive(activating);
        for (auto* probe : {&bp, &cp}) {
            SCOPED_TRACE(probe->name());
            EXPECT_EQ(probe->gameObject().activeInHierarchy(), activating);
            EXPECT_EQ(probe->isActiveAndEnabled(), activating);
            // The difference must match the final state. Activating gives 2 enables and 1 disable,
            // since the probes were enabled once when added; deactivating gives 1 and 1.
            EXPECT_EQ(probe->enables - probe->disables, activating ? 1 : 0);
        }
        // The new parent is active, so a ends up active in both directions, even though the change
        // began by switching it off in one of them.
        EXPECT_TRUE(a.activeInHierarchy());
    }
}

// Holds references of every shape, to check where copies point.
class SceneTestLinks : public Behaviour {
public:
    Ref<GameObject> root_object;
    Ref<Transform> child_transform;
    Ref<SceneTestProbe> child_probe;
    Ref<GameObject> outside;
    std::vector<Ref<GameObject>> mixed;
    int number = 0;
    bool child_found_in_awake = false;
    int number_in_awake = -1;
    // Lists the fields that a copy takes over. The two Awake results are not listed, so a copy
    // starts them at their defaults and fills them in itself.
    void Visit(Fields& f) override {
        f("root_object", root_object);
        f("child_transform", child_transform);
        f("child_probe", child_probe);
        f("outside", outside);
        f("mixed", mixed);
        f("number", number);
    }
    void Awake() override {
        child_found_in_awake = GetComponentInChildren<SceneTestProbe>() != nullptr;
        number_in_awake = number;
    }
};
VANTREL_COMPONENT(SceneTestLinks);

TEST(Instantiate, ReferencesInsideTheTreePointAtTheCopiesAndOutsideOnesStay) {
    World world;
    GameObject& outside = GameObject::Create("outside");
    GameObject& root = GameObject::Create("root");
    GameObject& child = GameObject::Create("child", &root.transform());
    auto& probe = child.AddComponent<SceneTestProbe>();
    auto& links = root.AddComponent<SceneTestLinks>();
    links.root_object = &root;
    links.child_transform = &child.transform();
    links.child_probe = &probe;
    links.outside = &outside;
    // One list mixes a reference into the tree, one out of it, one to the root itself and an empty
    // one, so each element has to be redirected on its own and the order kept.
    links.mixed = {&child, &outside, &root, nullptr};
    // Set after the original's Awake has run, so the original noted 0 there. A 5 noted in the copy
    // can only come from an Awake that ran after the fields were filled in.
    links.number = 5;
    root.SetTag("Crate");
    root.SetLayer(9);
    root.transform().SetLocalPosition({1, 2, 3});

    GameObject& copy = Instantiate(root);
    ASSERT_NE(&copy, &root);
    auto* copy_links = copy.GetComponent<SceneTestLinks>();
    ASSERT_NE(copy_links, nullptr);
    GameObject* copy_child =
        copy.transform().Find("child") ? &copy.transform().Find("child")->gameObject() : nullptr;
    ASSERT_NE(copy_child, nullptr);
    ASSERT_NE(copy_child, &child);

    EXPECT_EQ(copy_links->root_object.get(), &copy);
    EXPECT_EQ(copy_links->child_transform.get(), &copy_child->transform());
    EXPECT_EQ(copy_links->child_probe.get(), copy_child->GetComponent<SceneTestProbe>());
    // The target is not part of the copied tree, so there is no copy to redirect to and the
    // reference must still lead to the same object.
    EXPECT_EQ(copy_links->outside.get(), &outside);
    ASSERT_EQ(copy_links->mixed.size(), 4u);
    EXPECT_EQ(copy_links->mixed[0].get(), copy_child);
    EXPECT_EQ(copy_links->mixed[1].get(), &outside);
    EXPECT_EQ(copy_links->mixed[2].get(), &copy);
    EXPECT_FALSE(copy_links->mixed[3]);
    EXPECT_EQ(copy.tag(), "Crate");
    EXPECT_EQ(copy.layer(), 9);
    EXPECT_EQ(copy.transform().localPosition(), glm::vec3(1, 2, 3));
    // Awake ran once the copy was whole: fields set and children already active.
    EXPECT_EQ(copy_links->number_in_awake, 5);
    EXPECT_TRUE(copy_links->child_found_in_awake);
    // The original is untouched.
    EXPECT_EQ(links.root_object.get(), &root);
    EXPECT_EQ(links.mixed[0].get(), &child);
}

TEST(Instantiate, AnInactiveOriginalGivesAnInactiveCopyThatWakesWhenActivated) {
    World world;
    GameObject& root = GameObject::Create("sleeper");
    GameObject::Create("child", &root.transform()).AddComponent<SceneTestProbe>();
    root.AddComponent<SceneTestLinks>().number = 3;
    // The original has already been through Awake while active. The copy must not inherit that
    // state: it has to stay asleep now and run an Awake of its own later.
    root.SetActive(false);
    Calls().clear();

    // The quaternion takes w first, so this is the identity, and only the position differs from
    // the original's.
    GameObject& copy = Instantiate(root, {4, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_FALSE(copy.activeInHierarchy());
    EXPECT_TRUE(Calls().empty());
    auto* copy_links = copy.GetComponent<SceneTestLinks>();
    // The original's Awake noted 0, so the default of -1 shows both that the copy's Awake has not
    // run and that unlisted fields are not copied.
    EXPECT_EQ(copy_links->number_in_awake, -1);

    copy.SetActive(true);
    EXPECT_EQ(copy_links->number_in_awake, 3);
    EXPECT_TRUE(copy_links->child_found_in_awake);
    // The original's child has the same name, but its root stays inactive and the list was
    // cleared, so these calls belong to the copy alone.
    EXPECT_EQ(CallsOf("child"), (std::vector<std::string>{"Awake", "OnEnable"}));
    EXPECT_EQ(copy.transform().position(), glm::vec3(4, 0, 0));
    EXPECT_FALSE(root.activeSelf());
}

// Destroys its partner when it is destroyed itself, so that one flush has to follow a chain.
class SceneTestChain : public Behaviour {
public:
    Ref<GameObject> next;
    Ref<GameObject> kill_now;
    // The two references try the two ways of destroying from inside a callback: next goes through
    // the queue that is being emptied at that moment, kill_now removes its target before the call
    // returns.
    void OnDestroy() override {
        if (next) Destroy(next.get());
        if (kill_now) DestroyImmediate(kill_now.get());
    }
};

TEST(Destroy, OnDestroyMayDestroyMoreWithinTheSameFlush) {
    World world;
    GameObject& a = GameObject::Create("a");
    GameObject& b = GameObject::Create("b");
    GameObject& c = GameObject::Create("c");
    a.AddComponent<SceneTestChain>().next = &b;
    b.AddComponent<SceneTestChain>().next = &c;
    // The plain references dangle once the objects are gone, so the test watches through Ref,
    // which turns false when its target is destroyed.
    Ref<GameObject> ra = &a, rb = &b, rc = &c;
    Destroy(&a);
    // One frame has to clear all three: destroying a queues b, and destroying b queues c, both
    // while the queue is being worked through.
    world.RunFrame();
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    EXPECT_FALSE(rc);

    // OnDestroy of one child wiping out its sibling, which has not had its own OnDestroy yet.
    GameObject& parent = GameObject::Create("parent");
    GameObject& kid1 = GameObject::Create("kid1", &parent.transform());
    GameObject& kid2 = GameObject::Create("kid2", &parent.transform());
    GameObject& grandkid = GameObject::Create("grandkid", &kid2.transform());
    grandkid.AddComponent<SceneTestProbe>();
    kid1.AddComponent<SceneTestChain>().kill_now = &kid2;
    Ref<GameObject> rp = &parent;
    Calls().clear();
    // The parent's teardown reaches kid1, whose OnDestroy removes kid2 and the grandkid beneath
    // it. The teardown must then neither visit them again nor skip their callbacks, so the
    // grandkid expects exactly one OnDisable and one OnDestroy.
    DestroyImmediate(&parent);
    EXPECT_FALSE(rp);
    EXPECT_EQ(CallsOf("grandkid"), (std::vector<std::string>{"OnDisable", "OnDestroy"}));
}

TEST(GameObject, FindsByNameAndTagAndCollectsComponentsInHierarchyOrder) {
    World world;
    GameObject& root = GameObject::Create("root");
    GameObject& a = GameObject::Create("a", &root.transform());
    GameObject& a1 = GameObject::Create("a1", &a.transform());
    GameObject& b = GameObject::Create("b", &root.transform());
    // Added in an order unlike the hierarchy's, so that a result in the order of adding would
    // fail. The root gets a second probe afterwards, and both must be listed.
    for (GameObject* o : {&b, &a1, &root, &a}) o->AddComponent<SceneTestProbe>();
    root.AddComponent<SceneTestProbe>();
    b.SetTag("Enemy");
    a1.SetTag("Enemy");

    auto names = [](const std::vector<SceneTestProbe*>& list) {
        std::vector<std::string> out;
        for (auto* p : list) out.push_back(p->name());
        return out;
    };
    EXPECT_EQ(names(root.GetComponentsInChildren<SceneTestProbe>()),
              (std::vector<std::string>{"root", "root", "a", "a1", "b"}));
    // Switching off a also hides a1 beneath it, although a1's own switch is still on.
    a.SetActive(false);
    EXPECT_EQ(names(root.GetComponentsInChildren<SceneTestProbe>()),
              (std::vector<std::string>{"root", "root", "b"}));
    EXPECT_EQ(names(root.GetComponentsInChildren<SceneTestProbe>(true)),
              (std::vector<std::string>{"root", "root", "a", "a1", "b"}));

    EXPECT_EQ(GameObject::Find("a1"), nullptr);  // inactive objects are not found
    EXPECT_EQ(GameObject::Find("b"), &b);
    EXPECT_EQ(GameObject::Find("root/b"), &b);
    // a1 has the tag too, but it is inactive through its parent at this point, so b is the only
    // match.
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), &b);
    a.SetActive(true);
    // b was tagged first, yet a1 comes first in the result, as it does in the hierarchy.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Enemy"), (std::vector<GameObject*>{&a1, &b}));
    EXPECT_EQ(GameObject::Find("a1"), &a1);

    Calls().clear();
    EXPECT_TRUE(root.SendMessage("Method1"));
    EXPECT_FALSE(root.SendMessage("Method2"));
    // The message reaches both probes on the root. Those on the children do not take part, as
    // SendMessage addresses one object.
    EXPECT_EQ(CallsOf("root"), (std::vector<std::string>{"Method1", "Method1"}));

    // Layers end at 31. A value beyond that is refused and the old layer, here 0, is kept.
    root.SetLayer(32);
    EXPECT_EQ(root.layer(), 0);
    root.SetLayer(31);
    EXPECT_EQ(root.layer(), 31);
}

// Transform

// In double precision, so that the measure itself does not hide small errors.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
    // The rotation that leads from a to b. Both are normalized first, since the angle is read from
    // the components and a length other than 1 would upset that.
    glm::dquat r = glm::inverse(glm::dquat(glm::normalize(a))) * glm::dquat(glm::normalize(b));
    double v = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    // The length of the vector part is the sine of half the angle and w its cosine: a quarter turn
    // has about 0.7071 in both, atan2 gives 45 degrees, and doubling gives 90. Taking w without
    // its sign makes q and -q count as the same rotation. Unlike acos, atan2 stays exact for tiny
    // angles.
    return float(glm::degrees(2.0 * std::atan2(v, std::abs(r.w))));
}

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(Transform, EulerAnglesRoundTripIncludingNearTheVerticals) {
    struct Case {
        glm::vec3 in, out;
    };
    // Angles come back within 0 to 360, so -10 returns as 350 and -89.8 as 270.2. At a pitch of
    // exactly 90 or -90, yaw and roll turn about the same axis and cannot be told apart, so those
    // cases use a roll of 0.
    const Case cases[] = {
        {{30, 45, 60}, {30, 45, 60}},
        {{-10, 200, -5}, {350, 200, 355}},
        {{0, 0, 0}, {0, 0, 0}},
        {{90, 30, 0}, {90, 30, 0}},
        {{-90, 0, 0}, {270, 0, 0}},
        {{0, 359.99f, 0}, {0, 359.99f, 0}},
        {{89.9f, 20, 40}, {89.9f, 20, 40}},
        {{-89.8f, 170, -120}, {270.2f, 170, 240}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        glm::vec3 e = EulerAngles(Euler(c.in));
        ExpectNear(e, c.out, 0.01f);
    }
    // Whatever angles come back, they name the same rotation.
    float worst = 0;
    // Compares rotations and not angles, because one rotation can be written as more than one set
    // of angles. The pitches crowd towards the verticals, where the conversion back is least
    // stable, and 135 lies beyond them.
    for (float x : {-89.99f, -89.9f, -89.5f, -45.0f, 0.0f, 45.0f, 89.5f, 89.9f, 89.99f, 135.0f})
        for (float y = -180; y < 180; y += 23)
            for (float z = -180; z < 180; z += 29) {
                glm::quat q = Euler(x, y, z);
                worst = std::max(worst, AngleBetween(q, Euler(EulerAngles(q))));
            }
    EXPECT_LT(worst, 0.01f);
}

TEST(Transform, HierarchyPosesAndDirections) {
    World world;
    GameObject& parent = GameObject::Create("parent");
    GameObject& child = GameObject::Create("child");
    Transform& p = parent.transform();
    Transform& c = child.transform();
    p.SetPosition({10, 0, 0});
    p.SetRotation(Euler(0, 90, 0));
    p.SetLocalScale(glm::vec3(2));
    c.SetPosition({10, 0, 5});

    c.SetParent(&p, true);  // keeps the world pose
    ExpectNear(c.position(), {10, 0, 5});
    // The child is 5 along world +Z from the parent. The parent's right points to world -Z, so
    // that is -5 along its right, and dividing by its scale of 2 gives -2.5.
    ExpectNear(c.localPosition(), {-2.5f, 0, 0});
    EXPECT_LT(AngleBetween(c.rotation(), glm::quat(1, 0, 0, 0)), 0.01f);
    // The world size is kept as well, so the parent's scale of 2 has to be cancelled by a local
    // scale of one half.
    ExpectNear(c.lossyScale(), glm::vec3(1));

    // Without keeping the world pose, the local numbers stay and simply mean something else once
    // detached. Attaching again in the same way must bring the child back to where it was.
    c.SetParent(nullptr, false);
    c.SetParent(&p, false);  // keeps the local pose
    ExpectNear(c.localPosition(), {-2.5f, 0, 0});
    ExpectNear(c.position(), {10, 0, 5});

    // +Z forward, +X right, +Y up; yaw 90 turns forward to +X.
    ExpectNear(p.forward(), {1, 0, 0});
    ExpectNear(p.right(), {0, 0, -1});
    ExpectNear(p.up(), {0, 1, 0});
    // A point takes scale, rotation and position: (0,0,1) becomes (0,0,2), then (2,0,0), then
    // (12,0,0). A direction takes the rotation only and keeps its length, while a vector takes
    // scale and rotation but no position.
    ExpectNear(p.TransformPoint({0, 0, 1}), {12, 0, 0});
    ExpectNear(p.InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    ExpectNear(p.TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(p.InverseTransformDirection({1, 0, 0}), {0, 0, 1});
    ExpectNear(p.TransformVector({0, 0, 1}), {2, 0, 0});

    // Moves along the object's own forward, which is world +X, by 1 unit and not 2: the object's
    // own scale does not stretch the step.
    p.Translate({0, 0, 1}, Space::Self);
    ExpectNear(p.position(), {11, 0, 0});
    p.Translate({0, 0, 1}, Space::World);
    ExpectNear(p.position(), {11, 0, 1});
    p.SetRotation(Euler(0, 90, 0));
    p.Rotate({90, 0, 0}, Space::Self);  // pitch about its own right (world -Z): forward goes down
    ExpectNear(p.forward(), {0, -1, 0});
    // Starts again from yaw 90, so both spaces are tried from the same pose. Forward lies along
    // world X and would not change in this turn, so up is what is checked.
    p.SetRotation(Euler(0, 90, 0));
    p.Rotate({90, 0, 0}, Space::World);  // about world +X: up goes to +Z
    ExpectNear(p.up(), {0, 0, 1});

    // LookAt takes a point to look at, not a direction. With the object at the origin the two
    // agree, which keeps the expected vectors simple.
    p.SetPosition({0, 0, 0});
    p.LookAt(glm::vec3(0, 0, -5));
    ExpectNear(p.forward(), {0, 0, -1});
    ExpectNear(p.up(), {0, 1, 0});
    p.LookAt(glm::vec3(5, 0, 0), glm::vec3(0, 0, 1));  // roll follows the given up
    ExpectNear(p.forward(), {1, 0, 0});
    ExpectNear(p.up(), {0, 0, 1});
    // Looking along the up vector, or with no up at all, still gives a sound rotation.
    for (glm::vec3 up : {glm::vec3(0, 0, 1), glm::vec3(0, 0, 0)}) {
        p.LookAt(glm::vec3(0, 0, 5), up);
        ExpectNear(p.forward(), {0, 0, 1});
        // A failed cross product would leave zeros or NaN in the rotation, and a length of 1 rules
        // out both.
        EXPECT_NEAR(glm::length(p.rotation()), 1.0f, 1e-4f);
    }
}

TEST(Transform, SiblingsAndPaths) {
    World world;
    GameObject& root = GameObject::Create("root");
    GameObject& a = GameObject::Create("a", &root.transform());
    GameObject& b = GameObject::Create("b", &root.transform());
    GameObject& c = GameObject::Create("c", &root.transform());
    GameObject& deep = GameObject::Create("deep", &b.transform());
    EXPECT_EQ(root.transform().Find("b/deep"), &deep.transform());
    EXPECT_EQ(root.transform().Find("b/missing"), nullptr);
    EXPECT_EQ(deep.Path(), "root/b/deep");

    // The order goes from a, b, c to c, a, b, which puts a at 1. Sending a to the end then gives
    // c, b, a, with b at 1.
    c.transform().SetSiblingIndex(0);
    EXPECT_EQ(root.transform().GetChild(0), &c.transform());
    EXPECT_EQ(a.transform().GetSiblingIndex(), 1);
    a.transform().SetAsLastSibling();
    EXPECT_EQ(root.transform().GetChild(2), &a.transform());
    EXPECT_EQ(b.transform().GetSiblingIndex(), 1);

    // A parent cannot move under its own child.
    root.transform().SetParent(&deep.transform());
    EXPECT_EQ(root.transform().parent(), nullptr);
    EXPECT_TRUE(deep.transform().IsChildOf(root.transform()));
}

// Scene switches

const char* const FirstScene = R"({"objects": [{"name": "Old"}, {"name": "Keeper"}]})";
const char* const SecondScene =
    R"({"objects": [{"name": "New", "components": [{"type": "SceneTestProbe"}]}]})";

TEST(SceneManager, SwitchesAtTheEndOfTheFrameAndKeepsSurvivors) {
    // Declared before the World and so destroyed after it: the scene files are there for as long
    // as the world is.
    TempContent content;
    content.Write("scenes/first.json", FirstScene);
    content.Write("scenes/second.json", SecondScene);
    World world;
    Calls().clear();
    ASSERT_TRUE(world.LoadScene("first"));
    GameObject* keeper = GameObject::Find("Keeper");
    ASSERT_NE(keeper, nullptr);
    GameObject& kept_child = GameObject::Create("kept child", &keeper->transform());
    DontDestroyOnLoad(kept_child);  // keeps the whole tree it belongs to
    Ref<GameObject> old_ref = GameObject::Find("Old");
    Ref<GameObject> keeper_ref = keeper;

    // Only asks for the switch. The old scene and its objects stay usable until the frame ends, as
    // the two checks after this one show.
    SceneManager::LoadScene("second");
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "first");
    EXPECT_TRUE(old_ref);
    world.RunFrame();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "second");
    EXPECT_FALSE(old_ref);
    ASSERT_TRUE(keeper_ref);
    EXPECT_EQ(GameObject::Find("Keeper"), keeper_ref.get());
    EXPECT_EQ(GameObject::Find("Keeper/kept child"), &kept_child);
    ASSERT_NE(GameObject::Find("New"), nullptr);
    world.RunFrame();
    // The switch came at the end of the previous frame, so Start belongs to this one. The size is
    // tested first because a shorter list must fail the check and not be read past its end.
    EXPECT_EQ(CallsOf("New").size() >= 3 ? CallsOf("New")[2] : "", "Start");

    // A scene that cannot be loaded leaves the game where it is, with a clear line.
    Log::Capture log;
    SceneManager::LoadScene("no-such-scene");
    world.RunFrame();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "second");
    EXPECT_NE(GameObject::Find("New"), nullptr);
    EXPECT_TRUE(log.Contains("no-such-scene"));
    EXPECT_GE(log.Count(LogLevel::Error), 1);
}

TEST(SceneManager, AsyncLoadReportsProgressAndWaitsForActivation) {
    TempContent content;
    content.Write("scenes/first.json", FirstScene);
    content.Write("scenes/second.json", SecondScene);
    World world;
    ASSERT_TRUE(world.LoadScene("first"));
    DontDestroyOnLoad(*GameObject::Find("Keeper"));

    auto op = SceneManager::LoadSceneAsync("second");
    // Set before any frame runs, so the load cannot activate the scene before the test has looked
    // at it.
    op->allowSceneActivation = false;
    EXPECT_LT(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    // Reading goes on in the background, so the number of frames it takes is not fixed. The loop
    // stops at 2000 rounds, so a load that hangs fails the checks below instead of blocking the
    // test run.
    for (int i = 0; i < 2000 && op->progress() < 0.9f; ++i) {
        world.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // 0.9 means loaded and waiting for permission. The remaining tenth comes with the activation,
    // and thirty more frames must not change that.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    world.RunFrames(30);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "first");
    EXPECT_EQ(GameObject::Find("New"), nullptr);

    op->allowSceneActivation = true;
    // Nothing is left to read, so a single frame is enough to make the switch.
    world.RunFrame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "second");
    EXPECT_NE(GameObject::Find("New"), nullptr);
    EXPECT_NE(GameObject::Find("Keeper"), nullptr);
    EXPECT_EQ(GameObject::Find("Old"), nullptr);
}

TEST(SceneManager, AFailedAsyncLoadEndsAndSaysSoWhileTheGameStaysPut) {
    TempContent content;
    content.Write("scenes/first.json", FirstScene);
    // The text stops inside the list, so the file is found but cannot be parsed. The other name in
    // the loop has no file at all.
    content.Write("scenes/broken.json", "{\"objects\": [");
    World world;
    ASSERT_TRUE(world.LoadScene("first"));

    for (const char* name : {"no-such-scene", "broken"}) {
        SCOPED_TRACE(name);
        // Made anew in each round, so a line logged for the first name cannot satisfy the check
        // for the second.
        Log::Capture log;
        auto op = SceneManager::LoadSceneAsync(name);
        for (int i = 0; i < 2000 && !op->isDone(); ++i) {
            world.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(op->isDone());
        EXPECT_TRUE(op->failed());
        // A failed load is done without having reached the waiting point, so callers must look at
        // failed and not at progress alone.
        EXPECT_LT(op->progress(), 0.9f);
        EXPECT_TRUE(log.Contains(name));
        EXPECT_EQ(SceneManager::GetActiveScene().name(), "first");
        EXPECT_NE(GameObject::Find("Old"), nullptr);
    }
}

TEST(SceneManager, AnUnfinishedLoadDoesNotLeakIntoTheNextWorld) {
    TempContent content;
    content.Write("scenes/first.json", FirstScene);
    content.Write("scenes/second.json", SecondScene);
    // Lives outside the inner block, so the operation outlasts the world that started it and can
    // still be given permission later.
    std::shared_ptr<AsyncOperation> stale;
    {
        World world;
        stale = SceneManager::LoadSceneAsync("second");
        stale->allowSceneActivation = false;
        world.RunFrame();
    }
    World world;
    ASSERT_TRUE(world.LoadScene("first"));
    // Held back on purpose: this load serves as a clock for the stale one, and must not switch
    // scenes itself.
    auto op = SceneManager::LoadSceneAsync("first");
    op->allowSceneActivation = false;
    // Permission now comes from the old handle while a different world is running, which is the
    // moment at which the leftover load could switch the scene.
    stale->allowSceneActivation = true;
    // The new world's own load, read in the background as the stale one was, is ready to switch: the stale
    // one has had every chance to.
    for (int i = 0; i < 2000 && op->progress() < 0.9f; ++i) {
        world.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FLOAT_EQ(op->progress(), 0.9f);
    world.RunFrames(3);
    EXPECT_FALSE(stale->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "first");
    EXPECT_EQ(GameObject::Find("New"), nullptr);
}

// The walk lists what woke, in waking order, wherever it sits: not in the order of the hierarchy, and with
// objects switched off since and the kept scene's, but without what never woke.
TEST(SceneWalk, FindsWokenComponentsInTheOrderTheyWoke) {
    World world;
    GameObject& holder = GameObject::Create("holder");
    GameObject& late = GameObject::Create("late", &holder.transform());
    late.SetActive(false);
    late.AddComponent<SceneTestProbe>();
    GameObject& early = GameObject::Create("early", &holder.transform());
    early.AddComponent<SceneTestProbe>();
    GameObject& never = GameObject::Create("never");
    never.SetActive(false);
    never.AddComponent<SceneTestProbe>();
    GameObject& kept = GameObject::Create("kept");
    DontDestroyOnLoad(kept);
    kept.AddComponent<SceneTestProbe>();
    // Only now does this probe run its Awake, after those of early and kept, so it comes last
    // although its object was created before both.
    late.SetActive(true);
    // Being switched off does not undo the waking, so early stays in the list.
    early.SetActive(false);

    std::vector<std::string> names;
    for (SceneTestProbe* p : WokenComponents<SceneTestProbe>()) names.push_back(p->name());
    EXPECT_EQ(names, (std::vector<std::string>{"early", "kept", "late"}));
}

}  // namespace
}  // namespace vantrel
