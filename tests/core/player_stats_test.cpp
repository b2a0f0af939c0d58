/*
 * Tests the four player needs, each with a current value and a maximum. Writes, whether by method
 * or by index, are clamped between 0 and the maximum and then reported through OnValueChanged with
 * the value actually stored. Changing a maximum is silent and leaves the current value alone until
 * the next write. Recorder listens to the event, so the tests can compare the exact sequence of
 * reports.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <utility>
#include <vector>

#include "core/PlayerStats.h"
#include "platform/base/Log.h"

namespace vantrel {
namespace {

using Raised = std::vector<std::pair<StatType, int>>;

// Collects the reports for as long as it lives. The callback captures this, so a Recorder has to
// stay where it was built and not be copied or moved.
struct Recorder {
    explicit Recorder(PlayerStats& stats)
        : sub(stats.OnValueChanged.Subscribe([this](StatType t, int v) {
              raised.push_back({t, v});
          })) {}
    // Declared before sub: it exists before a callback can write to it, and since members are
    // destroyed in reverse order it also outlasts the subscription.
    Raised raised;
    Subscription sub;
};

TEST(PlayerStats, StartsFullWithoutRaising) {
    PlayerStats stats(100, 120, 140, 160);
    Recorder rec(stats);
    // Indexed by the enum's value, which matches the order of the constructor's arguments: health,
    // energy, hunger, water.
    const int maxima[] = {100, 120, 140, 160};
    for (StatType t : AllStatTypes) {
        EXPECT_EQ(stats.GetMaxValue(t), maxima[int(t)]);
        EXPECT_EQ(stats.GetCurrentValue(t), maxima[int(t)]);
        EXPECT_EQ(stats[t], maxima[int(t)]);
    }
    // The recorder was listening during the reads above, so this shows that reading, also by
    // index, raises nothing.
    EXPECT_TRUE(rec.raised.empty());

    // Listed out of enum order on purpose: values must be matched by key and not by position.
    PlayerStats from_map(
        {{StatType::water, 30}, {StatType::health, 10}, {StatType::energy, 20}, {StatType::hunger, 5}});
    EXPECT_EQ(from_map.GetCurrentValue(StatType::water), 30);
    EXPECT_EQ(from_map.GetMaxValue(StatType::hunger), 5);
}

struct WriteCase {
    const char* name;
    std::function<void(PlayerStats&)> setup;  // runs before the recorder listens
    std::function<void(PlayerStats&)> write;
    // The full sequence in order, so a missing, extra or unclamped report fails the case.
    Raised expected;
    StatType check;
    int stored;
};

// A write is reported even if the stored value stays the same: adding 25 to a full 100 raises 100
// again. With the maximum lowered to 50 and the current value still 100, an increment stores 50.
TEST(PlayerStats, WritesClampAndRaiseOnceWithTheStoredValue) {
    auto none = [](PlayerStats&) {};
    const WriteCase cases[] = {
        {"add to a full need",
         none,
         [](PlayerStats& s) { s.AddValue(StatType::health, 25); },
         {{StatType::health, 100}},
         StatType::health,
         100},
        {"drain below zero, then decrement the empty need",
         [](PlayerStats& s) { s.SetCurrentValue(StatType::water, 3); },
         [](PlayerStats& s) {
             // 3 - 10 is clamped to 0, and the decrement then leaves 0; both writes are reported.
             s.AddValue(StatType::water, -10);
             s.Decriment(StatType::water);
         },
         {{StatType::water, 0}, {StatType::water, 0}},
         StatType::water,
         0},
        {"set above the maximum",
         none,
         [](PlayerStats& s) { s.SetCurrentValue(StatType::energy, 500); },
         {{StatType::energy, 120}},
         StatType::energy,
         120},
        {"lowered maximum applies at the next write",
         [](PlayerStats& s) { s.SetMaxValue(StatType::health, 50); },
         [](PlayerStats& s) { s.Incriment(StatType::health); },
         {{StatType::health, 50}},
         StatType::health,
         50},
        {"indexed write below zero",
         none,
         [](PlayerStats& s) { s[StatType::hunger] = -5; },
         {{StatType::hunger, 0}},
         StatType::hunger,
         0},
        {"indexed write within range",
         none,
         [](PlayerStats& s) { s[StatType::hunger] = 77; },
         {{StatType::hunger, 77}},
         StatType::hunger,
         77},
        {"increment and decrement inside the range",
         [](PlayerStats& s) { s.SetCurrentValue(StatType::energy, 60); },
         [](PlayerStats& s) {
             s.Incriment(StatType::energy);
             s.Incriment(StatType::energy);
             s.Decriment(StatType::energy);
         },
         {{StatType::energy, 61}, {StatType::energy, 62}, {StatType::energy, 61}},
         StatType::energy,
         61},
        {"huge additions do not wrap around",
         [](PlayerStats& s) { s.SetCurrentValue(StatType::water, 10); },
         [](PlayerStats& s) {
             // 10 + INT_MAX does not fit in an int, so the sum must be limited without
             // overflowing. It gives 160, and adding INT_MIN then gives 0.
             s.AddValue(StatType::water, INT_MAX);
             s.AddValue(StatType::water, INT_MIN);
         },
         {{StatType::water, 160}, {StatType::water, 0}},
         StatType::water,
         0},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerStats stats(100, 120, 140, 160);
        c.setup(stats);
        // Subscribed after setup, so the writes that prepare a case do not appear in its expected
        // list.
        Recorder rec(stats);
        c.write(stats);
        EXPECT_EQ(rec.raised, c.expected);
        EXPECT_EQ(stats.GetCurrentValue(c.check), c.stored);
    }
}

TEST(PlayerStats, SetMaxValueLeavesTheCurrentValueAndRaisesNothing) {
    PlayerStats stats(100, 120, 140, 160);
    Recorder rec(stats);
    stats.SetMaxValue(StatType::health, 50);
    EXPECT_EQ(stats.GetCurrentValue(StatType::health), 100);
    EXPECT_EQ(stats.GetMaxValue(StatType::health), 50);
    // An upgrade: a higher maximum, then a refill through an indexed write.
    stats.SetMaxValue(StatType::energy, 140);
    // The current value goes from 120 to 140 here. This is the only report expected, which proves
    // that both SetMaxValue calls were silent.
    stats[StatType::energy] = stats.GetMaxValue(StatType::energy);
    EXPECT_EQ(rec.raised, (Raised{{StatType::energy, 140}}));
}

TEST(PlayerStats, BadNeedsAreLoggedNotFatal) {
    Log::Capture cap;
    PlayerStats partial({{StatType::health, 40}});
    EXPECT_EQ(partial.GetCurrentValue(StatType::water), 0);
    EXPECT_EQ(partial.GetMaxValue(StatType::water), 0);
    // One warning for each need missing from the map: energy, hunger and water.
    EXPECT_EQ(cap.Count(LogLevel::Warning), 3);

    PlayerStats stats(100, 120, 140, 160);
    Recorder rec(stats);
    // Outside the enum's four values, 0 to 3.
    const StatType bogus = StatType(7);
    stats.AddValue(bogus, 5);
    stats[bogus] = 1;
    EXPECT_EQ(stats.GetCurrentValue(bogus), 0);
    EXPECT_TRUE(rec.raised.empty());
    // The add, the indexed write and the read each log one error; the read then falls back to 0.
    EXPECT_EQ(cap.Count(LogLevel::Error), 3);
}

}  // namespace
}  // namespace vantrel
