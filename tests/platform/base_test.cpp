/*
 * Checks the base layer of the platform: references that notice when their target is gone, events
 * and tracked lists that can be edited while they are being walked, the seeded number generator,
 * and log captures. The reference tests open a World before they create objects, and its RunFrame
 * carries out a pending Destroy. The random tests run the game's generator beside std::mt19937 and
 * compare draw by draw, so both must use up the same number of raw draws to stay in step. The
 * generator and the log's echo switch are shared state, so tests that rely on them set them first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Event.h"
#include "platform/base/Log.h"
#include "platform/base/Object.h"
#include "platform/base/Random.h"
#include "platform/base/TrackedList.h"
#include "platform/headless/World.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "tests/platform/AllocationCounter.h"

namespace vantrel {
namespace {

// Adds nothing to Behaviour, so the tests can follow the lifetime of a bare component.
class BaseTestMarker : public Behaviour {};

// References

TEST(Ref, StaysValidUntilTheEndOfFrameFlushThenReadsEmpty) {
    World world;
    GameObject& object = GameObject::Create("doomed");
    Ref<GameObject> object_ref = &object;
    Ref<BaseTestMarker> component_ref = &object.AddComponent<BaseTestMarker>();
    Ref<Transform> transform_ref = &object.transform();

    // Destroy only marks the object, so the references still hold for the rest of the frame and
    // the object can be asked about its state.
    Destroy(&object);
    ASSERT_TRUE(object_ref);
    EXPECT_TRUE(object_ref->destroy_pending());
    EXPECT_TRUE(component_ref);
    EXPECT_TRUE(transform_ref);

    // The end of the frame carries the destroy out and takes the added component and the Transform
    // along with their object. The variable `object` dangles from here on, so only the references
    // may be used.
    world.RunFrame();
    EXPECT_FALSE(object_ref);
    EXPECT_FALSE(component_ref);
    EXPECT_FALSE(transform_ref);
    EXPECT_EQ(object_ref.get(), nullptr);
}

TEST(Ref, DestroyImmediateAndDestroyingOneComponent) {
    World world;
    GameObject& object = GameObject::Create("holder");
    Ref<GameObject> object_ref = &object;
    Ref<BaseTestMarker> component_ref = &object.AddComponent<BaseTestMarker>();

    // Only the component goes: its reference empties at the end of the frame, while the object
    // stays and no longer finds it.
    Destroy(component_ref.get());
    world.RunFrame();
    EXPECT_FALSE(component_ref);
    ASSERT_TRUE(object_ref);
    EXPECT_EQ(object.GetComponent<BaseTestMarker>(), nullptr);

    // No frame runs after this call, so the reference must empty at once.
    DestroyImmediate(&object);
    EXPECT_FALSE(object_ref);
}

TEST(Ref, ReadsEmptyAfterItsSlotIsReused) {
    World world;
    GameObject* first = &GameObject::Create("first");
    Ref<GameObject> old_ref = first;
    // Read before the destroy, because `first` dangles afterwards.
    uint32_t slot = first->slot();
    DestroyImmediate(first);

    // The freed slots are handed out again; keep creating until the old one comes back.
    GameObject* reuser = nullptr;
    // The objects made here stay alive, so each round takes another slot; sixteen rounds bound the
    // search.
    for (int i = 0; i < 16 && !reuser; ++i) {
        GameObject& o = GameObject::Create("next");
        if (o.slot() == slot) reuser = &o;
    }
    ASSERT_NE(reuser, nullptr);
    // The slot is occupied again, so a reference that looked only at the slot number would now
    // lead to the wrong object, and the comparisons below would call the two equal.
    EXPECT_FALSE(old_ref);
    EXPECT_FALSE(old_ref == Ref<GameObject>(reuser));
    EXPECT_FALSE(old_ref.SameTarget(Ref<GameObject>(reuser)));
    EXPECT_TRUE(Ref<GameObject>(reuser));
}

// Events

// One raise of three handlers A, B, C in which A (the first) edits the event; what each raise calls.
struct EventEditCase {
    const char* name;
    // Runs inside handler A. The word `struct` declares EventFixture here, ahead of its definition
    // below.
    std::function<void(struct EventFixture&)> edit;
    std::string first_raise;
    std::string second_raise;
};

// What an edit may change. The event sits behind a pointer so that a handler can destroy it in the
// middle of its own raise, and `added` keeps a new handler's token alive after the edit returns; a
// token that goes out of scope unsubscribes its handler.
struct EventFixture {
    std::unique_ptr<Event<std::string&>> event = std::make_unique<Event<std::string&>>();
    Subscription a, b, c, added;
};

TEST(Event, EditsDuringARaiseAreSafe) {
    // A handler removed before its turn is skipped in the same raise: dropping C gives "AB",
    // clearing gives just "A". One added during a raise waits for the next: D is missing from
    // "ABC" and appears in "ABCD".
    const EventEditCase cases[] = {
        {"nothing", [](EventFixture&) {}, "ABC", "ABC"},
        {"unsubscribe itself", [](EventFixture& f) { f.a.Reset(); }, "ABC", "BC"},
        {"unsubscribe a later one", [](EventFixture& f) { f.c.Reset(); }, "AB", "AB"},
        {"subscribe another",
         [](EventFixture& f) { f.added = f.event->Subscribe([](std::string& s) { s += "D"; }); }, "ABC",
         "ABCD"},
        {"clear", [](EventFixture& f) { f.event->Clear(); }, "A", ""},
        {"clear then subscribe",
         [](EventFixture& f) {
             f.event->Clear();
             f.added = f.event->Subscribe([](std::string& s) { s += "D"; });
         },
         "A", "D"},
        {"move its own token away", [](EventFixture& f) { Subscription keep = std::move(f.a); }, "ABC", "BC"},
        {"destroy the event", [](EventFixture& f) { f.event.reset(); }, "A", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventFixture f;
        bool edited = false;
        f.a = f.event->Subscribe([&](std::string& s) {
            s += "A";
            // The flag keeps the edit to the first raise; without it "subscribe another" would
            // replace the token in `added` during the second one.
            if (!edited) edited = true, c.edit(f);
        });
        f.b = f.event->Subscribe([](std::string& s) { s += "B"; });
        f.c = f.event->Subscribe([](std::string& s) { s += "C"; });
        std::string first, second;
        f.event->Invoke(first);
        // The last case leaves no event to raise, and `second` stays empty as that case expects.
        if (f.event) f.event->Invoke(second);
        EXPECT_EQ(first, c.first_raise);
        EXPECT_EQ(second, c.second_raise);
        if (f.event) {
            // Each handler adds one letter, so the length of the second raise is also the number
            // of handlers left.
            EXPECT_EQ(f.event->Count(), c.second_raise.size());
        }
    }
}

TEST(Event, EitherTheEventOrItsTokenMayGoFirst) {
    int calls = 0;
    Subscription outlives;
    {
        Event<int> event;
        outlives = event.Subscribe([&](int n) { calls += n; });
        {
            Subscription short_lived = event.Subscribe([&](int) { calls += 100; });
            event.Invoke(1);
        }
        // The first raise added 1 and 100. The short-lived token has now gone out of scope, so the
        // next raise adds just 1 and gives 102.
        EXPECT_EQ(calls, 101);
        event.Invoke(1);
        EXPECT_EQ(calls, 102);
        EXPECT_TRUE(outlives.active());
    }
    // The event is gone: its token must say so, and resetting it must do no harm.
    EXPECT_FALSE(outlives.active());
    outlives.Reset();

    // A nested raise of the same event sees the same handlers and leaves the list intact.
    Event<> nested;
    int depth = 0, total = 0;
    Subscription s1 = nested.Subscribe([&] {
        ++total;
        // Only the outermost raise nests. The count runs: outer s1 makes 1, inner s1 makes 2,
        // inner s2 makes 3, and outer s2 makes 4.
        if (depth++ == 0) nested.Invoke();
    });
    Subscription s2 = nested.Subscribe([&] { ++total; });
    nested.Invoke();
    EXPECT_EQ(total, 4);
    EXPECT_EQ(nested.Count(), 2u);
}

TEST(Event, RaisingAllocatesNothing) {
    Event<int> event;
    std::string big_capture(64, 'x');
    int sum = 0;
    // A handler too large for std::function's small buffer.
    Subscription s = event.Subscribe([&sum, big_capture](int n) { sum += n + int(big_capture.size()) - 64; });
    // Raised once before the counter starts, so only the steady state is measured.
    event.Invoke(1);
    AllocationCounter counter;
    for (int i = 0; i < 10; ++i) event.Invoke(1);
    EXPECT_EQ(counter.count(), 0u);
    // Eleven raises, one before the counter and ten under it, each add 1 + 64 - 64 = 1.
    EXPECT_EQ(sum, 11);
}

// Random

TEST(Random, SeededRangesStayInBounds) {
    Random::InitState(7);
    std::vector<float> first;
    for (int i = 0; i < 5; ++i) first.push_back(Random::Value());
    Random::InitState(7);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Random::Value(), first[size_t(i)]);

    std::set<int> ints;
    for (int i = 0; i < 4000; ++i) {
        float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        // Bounds that do not add up exactly in float must still hold.
        float f = Random::Range(0.1f, 0.3f);
        ASSERT_GE(f, 0.1f);
        ASSERT_LE(f, 0.3f);
        // 3 - -1e30 rounds to 1e30 in float, so one bound vanishes from the width and the result
        // must still stay inside both.
        float g = Random::Range(-1e30f, 3.0f);
        ASSERT_GE(g, -1e30f);
        ASSERT_LE(g, 3.0f);
        // Whole-number ranges leave out the upper bound, unlike the float ranges above, so the set
        // gathered here ends at 2.
        int n = Random::Range(-2, 3);
        ASSERT_GE(n, -2);
        ASSERT_LT(n, 3);
        ints.insert(n);
        ASSERT_LE(glm::length(Random::InsideUnitCircle()), 1.0f + 1e-6f);
        ASSERT_NEAR(glm::length(Random::OnUnitSphere()), 1.0f, 1e-5f);
    }
    EXPECT_EQ(ints, (std::set<int>{-2, -1, 0, 1, 2}));
    // Equal bounds give that bound back, even for whole numbers, where the range would otherwise
    // be empty.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
}

// Saved runs and every seeded test rely on the game's generator drawing the standard engine's numbers.
TEST(Random, DrawsTheStandardEnginesNumbersAcrossRefills) {
    for (uint32_t seed : {0u, 1u, 7u, 12345u, 0xffffffffu}) {
        MersenneTwister ours(seed);
        std::mt19937 standard(seed);
        // Past three refills of the 624 words, so each run of the recurrence and the wrap are checked.
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(ours(), standard()) << "seed " << seed << " draw " << i;
        // Part-way through the words, both ways between the two types, in the standard text form.
        std::ostringstream ours_text, standard_text;
        ours_text << ours;
        standard_text << standard;
        EXPECT_EQ(ours_text.str(), standard_text.str());
        std::mt19937 converted = ours;
        MersenneTwister back(standard);
        EXPECT_TRUE(back == ours);
        // 2000 draws are three blocks of 624 and 128 words of a fourth. The 496 words left run out
        // within these 700 draws, so both converted engines must also refill correctly.
        for (int i = 0; i < 700; ++i) {
            // Drawn once and kept, because each call moves the standard engine on and both
            // comparisons need the same number.
            const uint32_t expected = standard();
            ASSERT_EQ(converted(), expected);
            ASSERT_EQ(back(), expected);
        }
    }
    // The game's ranges draw through it as they did through the standard engine.
    Random::InitState(99);
    std::mt19937 standard(99);
    for (int i = 0; i < 700; ++i) {
        // The upper bound is left out, so there are 1005 values: offset 0 gives -5 and offset 1004
        // gives 999.
        ASSERT_EQ(Random::Range(-5, 1000), -5 + int(std::uniform_int_distribution<uint32_t>(0, 1004)(standard)));
        // The top 24 bits over 2^24 - 1 fill a float's precision exactly and make 1.0 reachable:
        // 0xffffffff >> 8 is 0xffffff, which divides to 1.
        ASSERT_EQ(Random::Value(), float(standard() >> 8) / float((1u << 24) - 1));
    }
}

TEST(Random, ReadingABrokenStateLeavesTheGeneratorAsItWas) {
    MersenneTwister engine(3);
    const MersenneTwister before = engine;
    // Three good words come before the bad one, so an engine that stored words as it read them
    // would already have changed.
    std::istringstream words("1 2 3 x");
    words >> engine;
    EXPECT_TRUE(words.fail());
    EXPECT_TRUE(engine == before);
}

// Sets the generator so that its next output is all ones: the largest value Unit draws from.
void PrimeForLargestDraw() {
    // Inverts y = x ^ (x >> shift). The top `shift` bits of y are already those of x, and each
    // round makes `shift` more right: for 11 it goes 11, 22, then all 32.
    auto undo_right = [](uint32_t y, int shift) {
        uint32_t x = y;
        for (int i = 0; i < 32 / shift + 1; ++i) x = y ^ (x >> shift);
        return x;
    };
    // The same from the low end for a masked left shift: for 7, five rounds carry the 7 right bits
    // past 32.
    auto undo_left = [](uint32_t y, int shift, uint32_t mask) {
        uint32_t x = y;
        for (int i = 0; i < 32 / shift + 1; ++i) x = y ^ ((x << shift) & mask);
        return x;
    };
    // The engine scrambles a word with shifts 11, 7, 15 and 18 before handing it out, so the
    // innermost call undoes the last of them first.
    uint32_t state =
        undo_right(undo_left(undo_left(undo_right(0xffffffffu, 18), 15, 0xefc60000u), 7, 0x9d2c5680u), 11);
    std::stringstream words;
    // The text form is 624 words and then the read position. Position 623 makes the crafted last
    // word the next one drawn; the ones before it are filler.
    for (int i = 0; i < 623; ++i) words << "1 ";
    words << state << " 623";
    words >> Random::Generator();
}

TEST(Random, TheTopOfTheRangeIsReachableAndNeverPassed) {
    PrimeForLargestDraw();
    // A copy is drawn from, so the check does not use up the primed draw.
    std::mt19937 copy = Random::Generator();
    ASSERT_EQ(copy(), 0xffffffffu);
    EXPECT_EQ(Random::Value(), 1.0f);
    // -0.3 + (0.9 - -0.3) rounds to just above 0.9 in float.
    PrimeForLargestDraw();
    EXPECT_EQ(Random::Range(-0.3f, 0.9f), 0.9f);
    // Each Value or Range call uses the primed draw up, so it has to be set again before the next
    // check.
    PrimeForLargestDraw();
    // With the bounds swapped, the largest draw lands on the second argument, here the lower
    // number.
    EXPECT_EQ(Random::Range(0.9f, -0.3f), -0.3f);
}

// Log

TEST(Log, CapturesNestAndCountByLevel) {
    Log::Capture outer;
    Log::Warning("first");
    {
        Log::Capture inner;
        Log::Error(Str("value ", 42, " is bad"));
        EXPECT_EQ(inner.Count(LogLevel::Error), 1);
        EXPECT_EQ(inner.Count(LogLevel::Warning), 0);
        EXPECT_TRUE(inner.Contains("value 42 is bad"));
    }
    Log::Info("last");
    // An inner capture does not take lines from the outer one, which holds the warning, the error
    // and the last line.
    EXPECT_EQ(outer.lines().size(), 3u);
    EXPECT_EQ(outer.Count(LogLevel::Warning), 1);
    EXPECT_EQ(outer.lines().back().text, "last");
}

TEST(Log, ACaptureFromALevelUpKeepsOnlyThoseAndTellsWhichLinesAreWanted) {
    // With the echo off, captures are the only readers left, so Wanted depends on them alone.
    Log::SetEcho(false);
    EXPECT_FALSE(Log::Wanted(LogLevel::Error)) << "no echo, no capture: nobody reads";
    Log::Capture warnings(LogLevel::Warning);
    EXPECT_FALSE(Log::Wanted(LogLevel::Info));
    EXPECT_TRUE(Log::Wanted(LogLevel::Warning));
    EXPECT_TRUE(Log::Wanted(LogLevel::Error));
    Log::Info("dropped");
    Log::Error("kept");
    {
        Log::Capture all;
        // One interested reader is enough: the inner capture takes every level, and the answer
        // falls back once it closes.
        EXPECT_TRUE(Log::Wanted(LogLevel::Info));
        Log::Info("only the inner one");
        EXPECT_EQ(all.lines().size(), 1u);
    }
    EXPECT_FALSE(Log::Wanted(LogLevel::Info));
    ASSERT_EQ(warnings.lines().size(), 1u);
    EXPECT_EQ(warnings.lines()[0].text, "kept");
    // Puts the shared switch back; the echo reads Info although the open capture does not.
    Log::SetEcho(true);
    EXPECT_TRUE(Log::Wanted(LogLevel::Info));
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// Carries its own slot, through which it can leave a list without naming that list.
struct Item {
    int id;
    TrackedSlot slot;
};

std::vector<int> Ids(const TrackedList<Item>& list) {
    std::vector<int> ids;
    for (Item* i : list) ids.push_back(i->id);
    return ids;
}

TEST(TrackedList, KeepsTheOrderOfJoiningThroughLeavesWalksCopiesAndDeaths) {
    TrackedList<Item> list;
    std::vector<std::unique_ptr<Item>> items;
    for (int i = 0; i < 40; ++i) {
        // The list keeps plain pointers, so items live on the heap, where growth of the vector
        // does not move them.
        items.push_back(std::make_unique<Item>(Item{i, {}}));
        list.Add(items.back().get(), items.back()->slot);
    }
    list.Add(items[3].get(), items[3]->slot);  // already in: stays where it is
    // The even ids leave, and the twenty odd ones from 1 to 39 remain.
    for (int i = 0; i < 40; i += 2) items[size_t(i)]->slot.Leave();
    EXPECT_EQ(list.size(), 20u);
    EXPECT_EQ(Ids(list).front(), 1);
    EXPECT_EQ(list.back()->id, 39);

    // During a walk, leavers are skipped and joiners wait for the next walk.
    std::vector<int> seen;
    {
        TrackedListBase::Walk walk(list);
        for (Item* i : list) {
            seen.push_back(i->id);
            // 7 leaves before the walk gets to it.
            if (i->id == 5) items[7]->slot.Leave();
            // 0 left with the even ids, so this is a fresh join.
            if (i->id == 9) list.Add(items[0].get(), items[0]->slot);
        }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 7), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 0), 0);
    EXPECT_EQ(Ids(list).back(), 0) << "a late joiner goes to the end";

    // The original is still in the list at this point; copying an item must not copy its
    // membership.
    Item copy = *items[1];
    EXPECT_FALSE(copy.slot.tracked()) << "a copy is in no list";
    items[1].reset();  // an item that goes leaves by itself
    EXPECT_EQ(Ids(list).front(), 3);
    // Sorting moves items to new places, so the position each slot remembers has to move too.
    list.StableSort([](const Item* a, const Item* b) { return a->id % 3 < b->id % 3; });
    std::vector<int> sorted = Ids(list);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), [](int a, int b) { return a % 3 < b % 3; }));
    // 3 must still find its own entry. Twenty items less 7 and 1, plus 0, made 19, and this leaves
    // 18.
    items[3]->slot.Leave();
    EXPECT_EQ(list.size(), sorted.size() - 1) << "indices stay right after a sort";
}

}  // namespace
}  // namespace vantrel
