/*
 * Checks how a creature passes between calm, aroused and dead, and what each condition does to its
 * speed, timers, strikes, sounds and damage texts. The creature tests get a fresh, initialised
 * creature from LoadOne, provoke it by damage, by ToBattleState or by distance, and then let the
 * simulated world run so that timers and movement take effect. Where no field overrides them, the
 * expected numbers (30 hp, dash speed 5, 7 damage per strike) are those the fixture's creature
 * comes with, so changing that creature changes these tests. Two further tests cover the relay of
 * animation events and the state behaviour that sets the animator's speed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/InGamePopup.h"
#include "core/MonoPull.h"
#include "creatures/AnimationEventRef.h"
#include "creatures/MotionSpeedSMB.h"
#include "creatures/NPCAutoBattleRange.h"
#include "creatures/NPCBehaviour.h"
#include "platform/animation/AnimatorController.h"
#include "platform/base/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "tests/creatures/CreaturesFixture.h"

namespace vantrel {
namespace {

using States = NPCBehaviour::States;

bool Has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

class NPCBehaviourTest : public CreaturesFixture {
protected:
    // One creature `distance` ahead of the vantrel (which looks along +Z), initialised as mission items do.
    NPCBehaviour& LoadOne(float distance, const std::string& fields = "") {
        // The extra `fields` are JSON text merged into the creature's description, so a test can
        // override single settings and keep the rest.
        LoadLevel({-100, 0, 0}, Creature("wolf", "Wolf", {-100, 0, distance}, fields));
        NPCBehaviour& npc = Npc("Wolf");
        npc.Init();
        // Empties the list of started sounds, which lets later checks compare Started() with an
        // exact list such as only "wolf_hit".
        Started();
        return npc;
    }
    // Distance over the ground alone: height is left out, so settling up or down does not count as
    // movement.
    static float Flat(const glm::vec3& a, const glm::vec3& b) {
        return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
    }
};

TEST_F(NPCBehaviourTest, InitReadiesItFullCalmAndNotEdible) {
    NPCBehaviour& npc = LoadOne(20);
    EXPECT_EQ(npc.hp, 30);
    EXPECT_EQ(npc.state, States::Idle);
    EXPECT_FALSE(npc.enable_to_eat);
    EXPECT_EQ(npc.interractale_type(), InterractableType::Enemy);
    EXPECT_TRUE(npc.anim->GetBool("Idle"));
    EXPECT_FALSE(npc.Agrro());
    EXPECT_EQ(npc.player.get(), &Player());
    // The creature registers a single callback with its relay, in the first slot, so the clip's
    // first event method is the one that leads to a strike.
    ASSERT_EQ(npc.anim_ref->_methods, std::vector<std::string>{"Attack"});
    EXPECT_FLOAT_EQ(npc.indicator->value(), 1);
}

// With mobility 1 and both period limits at 1 s, the outcome is fixed: each timer expires after 1
// s and picks Walk. That makes the routine counts below exact.
TEST_F(NPCBehaviourTest, TwoStateTimerChainsRunUntilTheFirstProvocationThenOne) {
    NPCBehaviour& npc = LoadOne(20, R"("mobility": 1, "min_state_time": 1, "max_state_time": 1)");
    // Two state timers and the range check.
    EXPECT_EQ(npc.RoutineCount(), 3);
    world->RunSeconds(1.1);
    EXPECT_EQ(npc.state, States::Walk);
    EXPECT_EQ(npc.RoutineCount(), 3) << "each expiry starts the next timer of its chain";

    // The count drops from 3 to 1 because both timer chains stop and only the range check goes on.
    // Calming down starts one chain, not two, hence 2 afterwards.
    npc.ToBattleState();
    EXPECT_EQ(npc.state, States::Agressive);
    EXPECT_EQ(npc.RoutineCount(), 1) << "arousal stops every state timer";
    npc.ToSimpleState();
    EXPECT_EQ(npc.state, States::Idle);
    EXPECT_EQ(npc.RoutineCount(), 2) << "one chain after calming down";
    // Two more periods of 1 s expire here; a chain that started an extra timer at each expiry
    // would push the count above 2.
    world->RunSeconds(2.1);
    EXPECT_EQ(npc.RoutineCount(), 2);
}

TEST_F(NPCBehaviourTest, CalmStatesStandOrWalkAtWalkSpeed) {
    struct Case {
        float mobility;
        States state;
        bool idle;
        float speed;
    } cases[] = {{0, States::Idle, true, 0}, {1, States::Walk, false, 1.5f}};
    // Mobility 0 and 1 are the two ends where the choice between standing and walking is certain.
    // The high rotation speed finishes the turn quickly, so that it does not disturb the measured
    // distance.
    for (const Case& c : cases) {
        NPCBehaviour& npc = LoadOne(20, Str(R"("walk_speed": 1.5, "rotation_speed": 100, "min_state_time": 1,
                                              "max_state_time": 1, "mobility": )",
                                            c.mobility));
        world->RunSeconds(1.05);
        EXPECT_EQ(npc.state, c.state) << c.mobility;
        EXPECT_EQ(npc.anim->GetBool("Idle"), c.idle);
        EXPECT_FLOAT_EQ(npc.speed, c.speed);
        // The turn gets 0.1 s before measuring starts. Together with the 1.05 s before and the 0.5
        // s after, that is 1.65 s, so the measurement ends before the next 1 s timer expires at 2
        // s. The walker should cover 1.5 * 0.5 = 0.75 m.
        world->RunSeconds(0.1);
        glm::vec3 from = npc.transform().position();
        world->RunSeconds(0.5);
        EXPECT_NEAR(Flat(from, npc.transform().position()), c.speed * 0.5f, 0.05f) << c.mobility;
        EXPECT_NEAR(npc.transform().position().y, from.y, 1e-3f) << "calm motion is level";
    }
}

TEST_F(NPCBehaviourTest, ProvocationMakesTheBraveAttackAndTheCowardPanic) {
    enum class Cause { Hit, ToBattleState, Proximity, BattleRange };
    for (bool coward : {false, true}) {
        // Four causes for each temperament make eight runs, each with a newly loaded creature. The
        // cause must not matter: only `coward` decides between Panic and Agressive, and both go at
        // dash speed.
        for (Cause cause : {Cause::Hit, Cause::ToBattleState, Cause::Proximity, Cause::BattleRange}) {
            std::string fields = Str(R"("coward": )", coward ? "true" : "false");
            // The limit is compared with a squared distance: at 8 m that is 64, inside 100, so
            // mere closeness is enough to provoke.
            if (cause == Cause::Proximity) fields += R"(, "agressive": true, "distanceAgressive": 100)";
            NPCBehaviour& npc = LoadOne(8, fields);
            if (cause == Cause::BattleRange)
                npc.gameObject().AddComponent<NPCAutoBattleRange>().agrro_range_sqr = 100;
            if (cause == Cause::Hit) npc.TakeDamage(1);
            if (cause == Cause::ToBattleState) npc.ToBattleState();
            // The battle range component gets 1.1 s to notice the player, while the other causes
            // must have worked within 0.05 s.
            world->RunSeconds(cause == Cause::BattleRange ? 1.1 : 0.05);
            States expected = coward ? States::Panic : States::Agressive;
            EXPECT_EQ(npc.state, expected) << "coward " << coward << " cause " << int(cause);
            EXPECT_TRUE(npc.Agrro());
            EXPECT_FLOAT_EQ(npc.speed, 5);
        }
    }
}

TEST_F(NPCBehaviourTest, AnAgressiveOneTurnsHostileInsideTheSquaredDistance) {
    // 9.5 squared is 90.25, just under the limit of 100, and 10.5 squared is 110.25, just over it.
    // A limit read as plain metres would provoke both.
    for (float distance : {9.5f, 10.5f}) {
        NPCBehaviour& npc = LoadOne(distance, R"("agressive": true, "distanceAgressive": 100)");
        world->RunFrames(2);
        EXPECT_EQ(npc.state, distance < 10 ? States::Agressive : States::Idle) << distance;
    }
}

TEST_F(NPCBehaviourTest, AHitOfZeroStillShowsSoundsAndProvokes) {
    NPCBehaviour& npc = LoadOne(20);
    npc.TakeDamage(0);
    EXPECT_EQ(npc.hp, 30);
    EXPECT_TRUE(Has(ShownTexts(), "-0"));
    EXPECT_EQ(Started(), std::vector<std::string>{"wolf_hit"});
    EXPECT_FLOAT_EQ(npc.indicator->value(), 1);
    EXPECT_EQ(npc.state, States::Agressive);
}

TEST_F(NPCBehaviourTest, HitsShortenTheBarAndNeverHeal) {
    NPCBehaviour& npc = LoadOne(20);
    npc.TakeDamage(12);
    EXPECT_EQ(npc.hp, 18);
    // 18 of 30 hp are left, so the bar stands at 18 / 30 = 0.6.
    EXPECT_FLOAT_EQ(npc.indicator->value(), 0.6f);
    EXPECT_TRUE(Has(ShownTexts(), "-12"));
    npc.TakeDamage(-5);
    EXPECT_EQ(npc.hp, 18) << "a negative hit changes nothing";
    // The text is a minus sign put before the amount, so an amount of -5 reads "--5" even though
    // the hp stay as they were.
    EXPECT_TRUE(Has(ShownTexts(), "--5"));
}

TEST_F(NPCBehaviourTest, TheDamageTextRisesBesideTheHead) {
    NPCBehaviour& npc = LoadOne(20);
    // The quarter turn shows that the offset follows the head: with the heading left along +Z, an
    // offset wrongly taken in world axes would give the same point.
    npc.transform().SetRotation(Euler(0, 90, 0));
    npc.TakeDamage(3);
    InGamePopup* shown = nullptr;
    // Popups are kept under the MonoPull object, so the search goes through its children and picks
    // the one by its text. No frame runs between the hit and the reading, so the popup is still at
    // its starting point.
    for (InGamePopup* p : MonoPull::Instance->gameObject().GetComponentsInChildren<InGamePopup>())
        if (p->text && p->text->text == "-3") shown = p;
    ASSERT_NE(shown, nullptr);
    // (2, 1, -4) in the head's axes: right is world -Z, forward world +X after a quarter turn.
    glm::vec3 expected = npc.head->position() + Euler(0, 90, 0) * glm::vec3(2, 1, -4);
    // The turned offset is (-4, 1, -2) in world axes: 2 to the right becomes -2 along Z, and 4
    // back becomes -4 along X.
    glm::vec3 got = shown->transform().position();
    EXPECT_NEAR(got.x, expected.x, 1e-3f);
    EXPECT_NEAR(got.y, expected.y, 1e-3f);
    EXPECT_NEAR(got.z, expected.z, 1e-3f);
}

TEST_F(NPCBehaviourTest, InReachItStandsFacingThePlayerAndStrikesEveryCooldown) {
    NPCBehaviour& npc = LoadOne(6);
    npc.ToBattleState();
    ASSERT_TRUE(RunUntil([&] { return npc.AttackRange(); }, 3));
    EXPECT_LT(npc.DistanceToPlayer(), 2.0f);
    ASSERT_TRUE(RunUntil([&] { return PlayerHealth() < 100; }, 1)) << "the first strike comes on reaching";
    EXPECT_EQ(PlayerHealth(), 93);
    EXPECT_TRUE(Has(Started(), "wolf_attack"));

    // The player steps aside within reach: the creature turns to face it without advancing.
    glm::vec3 standing = npc.transform().position();
    // 1.2 m to the side is still within reach, so the creature has a reason to turn but none to
    // walk.
    glm::vec3 aside = standing + glm::vec3(1.2f, 0, 0);
    Place(Player(), aside);
    world->RunSeconds(0.5);
    EXPECT_LT(Flat(standing, npc.transform().position()), 1e-3f);
    glm::vec3 to_player = glm::normalize(aside - npc.transform().position());
    // A dot product of 0.95 allows the heading to be about 18 degrees off.
    EXPECT_GT(glm::dot(npc.transform().forward(), to_player), 0.95f);

    // One more strike each second (attack_cd 1), whatever the length of the clip: the 3 s from here, half a
    // second after the first strike, hold exactly the strikes at 1, 2 and 3 s.
    int before = PlayerHealth();
    world->RunSeconds(3.0);
    EXPECT_EQ(before - PlayerHealth(), 3 * 7);
}

TEST_F(NPCBehaviourTest, AnArousedOneCalmsDownFarFromThePlayer) {
    NPCBehaviour& npc = LoadOne(6);
    npc.ToBattleState();
    world->RunSeconds(0.3);
    // The creature has had 0.3 s to start its charge; 40 m away from wherever it is now, the range
    // check has to let it go within 0.7 s.
    Place(Player(), npc.transform().position() + glm::vec3(0, 0, 40));
    ASSERT_TRUE(RunUntil([&] { return npc.state == States::Idle; }, 0.7));
    EXPECT_FALSE(npc.Agrro());
    EXPECT_FLOAT_EQ(npc.speed, 0);
}

TEST_F(NPCBehaviourTest, ACowardRunsAlongOneHeadingAtDashSpeedAndNeverAttacks) {
    NPCBehaviour& npc = LoadOne(3, R"("coward": true, "rotation_speed": 60)");
    npc.TakeDamage(1);
    ASSERT_EQ(npc.state, States::Panic);
    // The fast rotation brings it onto its flight heading during these 0.2 s, so the heading and
    // the start point are taken from a straight run. At dash speed 5, the next second covers 5 m.
    world->RunSeconds(0.2);
    glm::vec3 heading = npc.transform().forward();
    glm::vec3 from = npc.transform().position();
    world->RunSeconds(1.0);
    EXPECT_NEAR(Flat(from, npc.transform().position()), 5.0f, 0.15f);
    EXPECT_GT(glm::dot(heading, npc.transform().forward()), 0.999f);
    EXPECT_FALSE(npc.AttackRange());
    EXPECT_EQ(PlayerHealth(), 100);
    EXPECT_NE(npc.state, States::Agressive);
}

TEST_F(NPCBehaviourTest, DeathLeavesAnEdibleCorpseThatReportsItselfAndIsRemovedLater) {
    NPCBehaviour& npc = LoadOne(20);
    int deaths = 0, removals = 0;
    // The inner check runs during TakeDamage itself, so it pins an order: the corpse becomes
    // edible first, and OnDeath is raised after that.
    Subscription on_death = npc.OnDeath.Subscribe([&](NPCBehaviour& n) {
        ++deaths;
        EXPECT_TRUE(n.enable_to_eat) << "edible by the time the subscribers hear of it";
    });
    Subscription on_destroy = npc.OnDestroy.Subscribe([&](NPCBehaviour&) { ++removals; });
    npc.TakeDamage(100);
    EXPECT_EQ(npc.hp, 0) << "an overkill leaves exactly 0";
    EXPECT_TRUE(npc.Dead());
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(npc.interractale_type(), InterractableType::Food);
    EXPECT_TRUE(npc.GetComponent<Rigidbody>()->useGravity());
    EXPECT_TRUE(npc.anim->GetCurrentStateInfo().IsName("Death"));
    EXPECT_FLOAT_EQ(npc.indicator->value(), 0);
    EXPECT_EQ(Started(), std::vector<std::string>{"wolf_die"}) << "the hit sound gives way to the death cry";

    // Dead: hits and state changes are ignored, and the corpse stays put.
    npc.TakeDamage(5);
    // A dead creature refuses the new state and keeps Idle; the death count must stay at 1 after
    // the further hit as well.
    npc.SetState(States::Walk);
    EXPECT_EQ(npc.state, States::Idle);
    EXPECT_EQ(deaths, 1);
    // 4.9 s and then 5.1 s after the death bracket the removal at 5 s. OnDestroy must come in
    // between, and once.
    world->RunSeconds(4.9);
    EXPECT_EQ(removals, 0);
    world->RunSeconds(0.2);
    EXPECT_EQ(removals, 1) << "dead_timer after the death";
}

TEST_F(NPCBehaviourTest, ACorpseWithoutEatableCorpseStaysAnEnemy) {
    NPCBehaviour& npc = LoadOne(20, R"("eatable_corpse": false)");
    // Damage equal to the full 30 hp is enough to kill, so this is a corpse, yet neither its
    // edible flag nor its type changes.
    npc.TakeDamage(30);
    EXPECT_FALSE(npc.enable_to_eat);
    EXPECT_EQ(npc.interractale_type(), InterractableType::Enemy);
}

TEST_F(NPCBehaviourTest, AnInertOneNeverEntersAStateAndStaysEdible) {
    // Either setting alone makes the creature inert: being declared as food, or having no event
    // relay. At 3 m the squared distance is 9, well inside 100, so closeness would provoke a
    // normal creature; the hit and ToBattleState are ignored too.
    for (const char* inert : {R"("obj_interractable_type": "Food")", R"("anim_ref": null)"}) {
        NPCBehaviour& npc = LoadOne(3, Str(inert, R"(, "agressive": true, "distanceAgressive": 100)"));
        npc.TakeDamage(10);
        npc.ToBattleState();
        world->RunSeconds(0.5);
        EXPECT_TRUE(npc.Inert()) << inert;
        EXPECT_EQ(npc.state, States::Idle) << inert;
        EXPECT_EQ(npc.hp, 30) << "food lying about is not hurt";
        EXPECT_TRUE(npc.enable_to_eat);
        EXPECT_EQ(npc.interractale_type(), InterractableType::Food);
        // Neither a state timer nor the range check is running, where a normal creature has three
        // routines after Init.
        EXPECT_EQ(npc.RoutineCount(), 0);
        EXPECT_EQ(PlayerHealth(), 100);
    }
}

TEST(AnimationEventRef, RelaysEachMethodToItsCallbackAndIgnoresTheRest) {
    World world;
    GameObject& go = GameObject::Create("Animated");
    AnimationEventRef& relay = go.AddComponent<AnimationEventRef>();
    std::vector<int> calls;
    // The position in the list decides the slot: "First" answers to Method1 and "Second" to
    // Method2. The messages below arrive as 2 then 1, which is why the calls read {2, 1}.
    relay.Init({{"First", [&] { calls.push_back(1); }}, {"Second", [&] { calls.push_back(2); }}});
    EXPECT_EQ(relay._methods, (std::vector<std::string>{"First", "Second"}));
    for (const char* message : {"Method2", "Method1", "Method3", "Method6", "Method7"})
        go.SendMessage(message);
    relay.Method4();
    EXPECT_EQ(calls, (std::vector<int>{2, 1}));
    // A second Init replaces the whole list instead of adding to it: Method2 no longer calls
    // anything, and Method1 now records 9.
    relay.Init({{"Only", [&] { calls.push_back(9); }}});
    relay.Method2();
    relay.Method1();
    EXPECT_EQ(calls, (std::vector<int>{2, 1, 9}));
}

TEST(MotionSpeedSMB, PlaysAtTheSpeedParameterWhileInItsState) {
    World world;
    // Walk carries the behaviour and Stand does not, so the one transition shows both entering and
    // leaving its influence.
    auto controller = AnimatorController::FromText(R"({
      "parameters": [{"name": "Speed", "type": "float"}, {"name": "Stop", "type": "bool"}],
      "states": [{"name": "Walk", "loop": true, "behaviours": [{"type": "MotionSpeedSMB"}]}, {"name": "Stand"}],
      "transitions": [{"from": "Walk", "to": "Stand", "conditions": [{"parameter": "Stop", "is": true}]}]})",
                                                   "motion_test");
    ASSERT_TRUE(controller);
    GameObject& go = GameObject::Create("Walker");
    Animator& anim = go.AddComponent<Animator>();
    anim.controller = Asset<AnimatorController>(controller);
    anim.SetFloat("Speed", 0.4f);
    world.RunFrames(3);
    EXPECT_FLOAT_EQ(anim.speed, 0.4f);
    // Leaving Walk must put the playback speed back to 1, though the Speed parameter still holds
    // 0.4; otherwise Stand would play slowed down.
    anim.SetBool("Stop", true);
    world.RunFrames(2);
    EXPECT_FLOAT_EQ(anim.speed, 1);
}

}  // namespace
}  // namespace vantrel
