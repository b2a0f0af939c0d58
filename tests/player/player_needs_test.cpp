/*
 * Checks how energy, hunger, water and health change over time, how the bars and animators follow
 * them, and what ends the game. The needs tick on a clock that starts at set-up, and LoadLevel
 * uses up its first half second: running 1.6 s more brings it to 2.1, just past the tick at 2.
 * Tests write a stat through Stats(), run the world, then read back the stat and what depends on
 * it. A loss sets the global time scale to 0, so the looping tests set it back to 1 after each
 * pass.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/MainConroller.h"
#include "core/StaticData.h"
#include "platform/animation/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "tests/player/PlayerFixture.h"

namespace vantrel {
namespace {

class PlayerNeeds : public PlayerFixture {
protected:
    // Find returns active objects only, so finding the lose screen means that it is showing; the
    // checks on HitFlash and TouchControls rely on the same rule. The spelling has to match the
    // object's name in the scene.
    bool LoseScreenUp() const { return GameObject::Find("LooseScrin") != nullptr; }
    // The name must belong to an active object that carries an Indicator, because both results are
    // dereferenced at once.
    Indicator& Bar(const char* name) { return *GameObject::Find(name)->GetComponent<Indicator>(); }
};

TEST_F(PlayerNeeds, EnergyRefillsStandingAndDrainsWithTheShareOfFullSpeed) {
    LoadLevel();
    Bar("Energy").SetValue(0.3f);
    std::vector<int> energy_writes;
    // This hears writes that leave the value as it was, too: the refill keeps writing 100 over
    // 100, and those are the calls being counted.
    Subscription sub = Player().Stats().OnValueChanged.Subscribe([&](StatType type, int v) {
        if (type == StatType::energy) energy_writes.push_back(v);
    });
    world->RunSeconds(1);
    // One attempt per energy_refill_time (0.1 s; the first frame past it), energy staying full.
    EXPECT_GE(energy_writes.size(), 8u);
    EXPECT_LE(energy_writes.size(), 10u);
    for (int v : energy_writes) EXPECT_EQ(v, 100);
    EXPECT_FLOAT_EQ(Bar("Energy").Value(), 1) << "the bar is rewritten";

    // Full stick at full energy drains a point per normal_energy_consume_time (1 s), then slower as energy
    // falls: each point takes 100 / E seconds.
    Stick(0, 1);
    world->RunSeconds(10.05);
    // The nine points from 100 down to 91 take 100/100 + 100/99 + ... + 100/92 = 9.38 s. The next
    // would take another 1.10 s and so falls outside the 10.05 s.
    EXPECT_EQ(Stat(StatType::energy), 91);
    // Half the stick takes twice as long per point.
    Stick(0, 0.5f);
    world->RunSeconds(10.05);
    // From 91 the points now take 2.20, 2.22, 2.25 and 2.27 s, 8.94 s together, so four of them
    // fit into the run and a fifth of 2.30 s does not.
    EXPECT_EQ(Stat(StatType::energy), 87);
    // Backing drains by its share of base_speed too (back_speed 3 of 8): a point per 2.67 s at first. A
    // moment standing (a refill) starts the count afresh.
    Stick(0, 0);
    world->RunFrames(2);
    Player().Stats()[StatType::energy] = 100;
    Stick(0, -1);
    world->RunSeconds(5);
    // The first point goes at 2.67 s and the second, at 99 energy, 2.69 s later. That is 5.36 s,
    // between this check and the next.
    EXPECT_EQ(Stat(StatType::energy), 99);
    world->RunSeconds(1);
    EXPECT_EQ(Stat(StatType::energy), 98);
}

// Speed scales with energy, so at 0 a full stick moves nothing and the vantrel counts as standing,
// which lets the refill run. Two frames are shorter than the 0.1 s refill time, so the first
// checks still see 0; after 0.2 s more there is energy to move with.
TEST_F(PlayerNeeds, AtZeroEnergyTheStickRefillsUntilTheVantrelCanMove) {
    LoadLevel();
    Player().Stats()[StatType::energy] = 0;
    const float z = PlayerTransform().position().z;
    Stick(0, 1);
    world->RunFrames(2);
    EXPECT_EQ(Player().MotionSpeed(), 0);
    EXPECT_NEAR(PlayerTransform().position().z, z, 1e-3f);
    world->RunSeconds(0.2);
    EXPECT_GE(Stat(StatType::energy), 1);
    EXPECT_GT(Player().MotionSpeed(), 0);
    EXPECT_GT(PlayerTransform().position().z, z);
}

TEST_F(PlayerNeeds, HungerAndWaterTickOnTheirIntervals) {
    LoadLevel();
    // Half a second has passed since set-up.
    world->RunSeconds(1.6);
    EXPECT_EQ(Stat(StatType::hunger), 99) << "2 s";
    EXPECT_EQ(Stat(StatType::water), 100);
    world->RunSeconds(3);
    EXPECT_EQ(Stat(StatType::hunger), 98) << "4 s";
    EXPECT_EQ(Stat(StatType::water), 99) << "5 s";
    EXPECT_NEAR(Bar("Hunger").Value(), 0.98f, 1e-6f);
    EXPECT_NEAR(Bar("Water").Value(), 0.99f, 1e-6f);

    // Switched off and on again, the vantrel keeps getting hungry.
    Player().gameObject().SetActive(false);
    Player().gameObject().SetActive(true);
    // These 2.1 s hold exactly one hunger tick whether the old interval carries on, with its tick
    // at 6 s, or a new one starts at the switch. A second timer left running beside the first
    // would bring the value to 96.
    world->RunSeconds(2.1);
    EXPECT_EQ(Stat(StatType::hunger), 97);
}

// The clock stands at 5.1, 10.1 and 15.1 s at the three stops, each just past a water tick. With
// water at 0 a tick costs 5 health instead. The 10 water added before the third tick makes that
// one take a point of water again, 10 to 9, and leave health alone.
TEST_F(PlayerNeeds, AnEmptyWaterNeedCostsHealthAndRaisesTheAlarmUntilWaterComesBack) {
    LoadLevel();
    Player().Stats()[StatType::water] = 0;
    Animator& alarm = *Bar("Water").anim;
    // Water ticks at 5, 10, 15 s after set-up.
    world->RunSeconds(4.6);
    EXPECT_EQ(Stat(StatType::health), 95);
    EXPECT_TRUE(Bar("Water").Panic());
    EXPECT_TRUE(alarm.GetBool("LOW"));
    world->RunSeconds(5);
    EXPECT_EQ(Stat(StatType::health), 90);
    Player().Stats().AddValue(StatType::water, 10);
    world->RunSeconds(5);
    EXPECT_EQ(Stat(StatType::water), 9);
    EXPECT_EQ(Stat(StatType::health), 90);
    EXPECT_FALSE(Bar("Water").Panic());
    EXPECT_FALSE(alarm.GetBool("LOW"));
    EXPECT_FALSE(LoseScreenUp()) << "thirst alone never ends the game";
}

TEST_F(PlayerNeeds, HungerReachingZeroLosesTheGameAtOnceAndEverythingStops) {
    LoadLevel();
    Player().Stats()[StatType::hunger] = 1;
    // The hunger tick at 2 s takes the last point, and that alone is the loss: health does not
    // have to run out first.
    world->RunSeconds(1.6);
    EXPECT_EQ(Stat(StatType::hunger), 0);
    EXPECT_TRUE(Player().Dead());
    EXPECT_TRUE(LoseScreenUp());
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_FALSE(GameObject::Find("TouchControls")) << "the controls hide with the pause";
    EXPECT_TRUE(Player().playerMotionAudioSource->mute);
    EXPECT_TRUE(Player().playerAirMotionAudioSource->mute);

    const int water = Stat(StatType::water);
    const int energy = Stat(StatType::energy);
    // Twelve seconds of frames would hold at least two water ticks if play went on.
    world->RunSeconds(12);
    EXPECT_EQ(Stat(StatType::water), water) << "no tick while paused";
    EXPECT_EQ(Stat(StatType::energy), energy) << "the energy routine runs on frame time 0";
}

TEST_F(PlayerNeeds, DamageClampsAtZeroAndShowsTheHitFlash) {
    struct Case {
        const char* name;
        int health;
        int dmg;
        int health_after;
        bool lost;
    };
    for (const Case& c : {Case{"a hit", 100, 30, 70, false}, Case{"more than health", 20, 50, 0, true}}) {
        SCOPED_TRACE(c.name);
        LoadLevel();
        Player().Stats()[StatType::health] = c.health;
        int attacks = 0;
        // The event hands over the attacker by reference, so damage with a null sender has nobody
        // to report and the count must stay at 0.
        Subscription sub = Player().OnAttackEnemy.Subscribe([&](NPCBehaviour&) { ++attacks; });
        Player().TakeDamege(c.dmg, nullptr);
        EXPECT_EQ(Stat(StatType::health), c.health_after);
        EXPECT_FLOAT_EQ(Player().hp_indicator->Value(), c.health_after / 100.0f);
        EXPECT_EQ(Player().Dead(), c.lost);
        EXPECT_EQ(LoseScreenUp(), c.lost);
        EXPECT_EQ(Time::timeScale(), c.lost ? 0 : 1);
        EXPECT_EQ(attacks, 0) << "a fireball has no sender";
        ASSERT_TRUE(GameObject::Find("HitFlash"));
        EXPECT_TRUE(Player().damage_popup->anim->GetCurrentStateInfo().IsName("Flash"));
        NewWorld({.content_root = {}});
        // The losing case leaves the time scale at 0, and that is global state, not part of the
        // level.
        Time::SetTimeScale(1);
    }
}

// The loss hangs on health reaching 0 and not on who wrote it: a blow, a need's tick, food and a
// plain write through Stats() all have to end the game, and each with a single advert request.
TEST_F(PlayerNeeds, EveryRoadToZeroHealthEndsTheGameOnce) {
    enum class Road { Blow, Thirst, FoodThatHurts, AnyOtherWrite };
    for (Road road : {Road::Blow, Road::Thirst, Road::FoodThatHurts, Road::AnyOtherWrite}) {
        SCOPED_TRACE(int(road));
        LoadLevel();
        MainConroller& controller = *MainConroller::Instance;
        switch (road) {
            case Road::Blow:
                Player().TakeDamege(500, nullptr);
                break;
            case Road::Thirst:
                // The next water tick (5 s after set-up) finds water empty and costs the last 5 health.
                Player().Stats()[StatType::health] = 5;
                Player().Stats()[StatType::water] = 0;
                world->RunSeconds(4.6);
                break;
            case Road::FoodThatHurts:
                Player().Stats()[StatType::health] = 10;
                SpawnFood("toadstool", FoodType::FoodEndless, {{StatType::health, -10}});
                // Gives the vantrel a few frames to come into contact with the food before it is
                // told to eat. The food's -10 then takes the last 10 health.
                world->RunFrames(3);
                Player().Eat();
                break;
            case Road::AnyOtherWrite:
                Player().Stats()[StatType::health] = 0;
                break;
        }
        EXPECT_EQ(Stat(StatType::health), 0);
        EXPECT_TRUE(Player().Dead());
        EXPECT_TRUE(LoseScreenUp());
        EXPECT_EQ(Time::timeScale(), 0);
        EXPECT_EQ(controller.InterstitialRequests(), 1);
        // Blows that land after the death, and time passing behind the lose screen, end nothing again.
        Player().TakeDamege(5, nullptr);
        Player().TakeDamege(0, nullptr);
        world->RunSeconds(6);
        EXPECT_EQ(controller.InterstitialRequests(), 1) << "one death, one advert";
        NewWorld({.content_root = {}});
        Time::SetTimeScale(1);
    }
}

// The flash is up as soon as the damage call returns, before a frame runs, and half a second is
// enough for its animation to end and hide it.
TEST_F(PlayerNeeds, TheHitFlashHidesAgainAtTheEndOfItsAnimation) {
    LoadLevel();
    Player().TakeDamege(1, nullptr);
    EXPECT_TRUE(GameObject::Find("HitFlash"));
    world->RunSeconds(0.5);
    EXPECT_FALSE(GameObject::Find("HitFlash"));
}

TEST_F(PlayerNeeds, AnUpgradeRaisesTheMaximumAndRefillsTheNeed) {
    LoadLevel();
    Player().Stats()[StatType::water] = 10;
    // The level has to be raised first, because StatIncreased works out the new maximum from it:
    // 140 for level 3. The bar shows the share of that maximum, 140 / 140 = 1.
    StaticData::StatLevels[StatType::water] = 3;
    Player().StatIncreased(StatType::water);
    EXPECT_EQ(Player().Stats().GetMaxValue(StatType::water), 140);
    EXPECT_EQ(Stat(StatType::water), 140);
    EXPECT_FLOAT_EQ(Bar("Water").Value(), 1);
}

}  // namespace
}  // namespace vantrel
