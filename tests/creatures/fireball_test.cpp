/*
 * Throws Fireball prefabs at creatures, the player and the ground, and checks who is burnt, how
 * often, and when the ball goes away. A test loads a level, takes a ball from Throw(), launches it
 * with one of the two Cast overloads and then advances the simulated world. Cast with a target
 * pointer aims at that target and uses the template's damage; Cast with a number flies straight
 * along the caster's heading and uses that number as its damage.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creatures/Fireball.h"
#include "creatures/NPCBehaviour.h"
#include "platform/content/SceneBuilder.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/GameObject.h"
#include "tests/creatures/CreaturesFixture.h"

namespace vantrel {
namespace {

class FireballTest : public CreaturesFixture {
protected:
    // The vantrel at (-100, 0, 0) looking along +Z, with creatures A and B ahead of it.
    void LoadRange(float a_distance, float b_distance) {
        LoadLevel({-100, 0, 0}, Creature("a", "A", {-100, 0, a_distance}) + ",\n" +
                                    Creature("b", "B", {-100, 0, b_distance}));
        // Init comes before Started(), whose result is dropped here so that sounds from loading do
        // not mix with those a test looks for.
        Npc("A").Init();
        Npc("B").Init();
        Started();
    }
    Fireball& Throw() {
        GameObject* go = Instantiate(Asset<Prefab>(Prefab::LoadAsset("Fireball")));
        EXPECT_NE(go, nullptr);
        ball = go->GetComponent<Fireball>();
        return *ball;
    }
    bool Flying() const { return bool(ball); }
    static int Lost(const NPCBehaviour& npc) { return npc.max_hp - npc.hp; }

    // Refers to the latest ball only: a second Throw() replaces it. It turns false once that ball
    // is destroyed, so Flying() still holds for a ball that is merely hidden.
    Ref<Fireball> ball;
};

TEST_F(FireballTest, AnAimedBallBurnsOnlyItsTargetAndVanishesSoonAfter) {
    // B stands at 8 m, between the vantrel and A at 16 m, so the ball has to cross B to reach its
    // target.
    LoadRange(16, 8);
    NPCBehaviour& a = Npc("A");
    NPCBehaviour& b = Npc("B");
    Throw().Cast(&a.transform(), Player().transform());
    ASSERT_TRUE(RunUntil([&] { return a.hp < a.max_hp; }, 1.5));
    EXPECT_EQ(Lost(a), 20) << "the template's damage";
    EXPECT_EQ(Lost(b), 0) << "what lies in the way is passed through";
    std::vector<std::string> sounds = Started();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "fireball"), sounds.end());
    EXPECT_TRUE(Flying()) << "it flies on for a moment";
    world->RunSeconds(0.35);
    EXPECT_FALSE(Flying());
    EXPECT_EQ(Lost(a), 20) << "one hit for one entry, though the creature has two colliders";
}

TEST_F(FireballTest, AnAimedBallThatMissesEndsAtItsLifetime) {
    LoadRange(16, 40);
    NPCBehaviour& a = Npc("A");
    Fireball& f = Throw();
    f.Cast(&a.transform(), Player().transform());
    // The target moves 10 m sideways after the cast; the ball keeps its course instead of
    // following, so no damage is expected.
    Place(a, {-90, 0, 16});
    // 2.4 s here and 2.6 s after the next run bracket the lifetime of 2.5 s.
    world->RunSeconds(2.4);
    EXPECT_TRUE(Flying());
    world->RunSeconds(0.2);
    EXPECT_FALSE(Flying()) << "TTL 2.5";
    EXPECT_EQ(Lost(a), 0);
}

TEST_F(FireballTest, AStraightShotBurnsTheFirstLivingCreatureAndNeverItsCaster) {
    LoadRange(8, 16);
    NPCBehaviour& a = Npc("A");
    NPCBehaviour& b = Npc("B");
    // A creature casts from inside its own volume: it is not its own first victim.
    Throw().Cast(b.transform(), 7);
    b.transform().SetRotation(Euler(0, 180, 0));
    Throw().Cast(b.transform(), 7);
    // And the vantrel's straight shot, through a corpse first.
    a.TakeDamage(1000);
    Throw().Cast(Player().transform(), 15);
    ASSERT_TRUE(RunUntil([&] { return b.hp < b.max_hp; }, 1.5));
    world->RunSeconds(0.5);
    // A touch from either of B's own balls would add 7 to the 15, giving 22 or 29.
    EXPECT_EQ(Lost(b), 15) << "the vantrel's ball, once; the creature's own two balls never touched it";
}

TEST_F(FireballTest, AStraightShotWithoutACreatureInItsWayHitsNothing) {
    LoadRange(8, 16);
    Player().transform().SetRotation(Euler(0, 180, 0));
    Throw().Cast(Player().transform(), 15);
    world->RunSeconds(2.6);
    EXPECT_FALSE(Flying());
    EXPECT_EQ(Lost(Npc("A")) + Lost(Npc("B")), 0);
    EXPECT_EQ(PlayerHealth(), 100);
}

TEST_F(FireballTest, GroundOfLayer23EndsItAtOnceOtherGroundDoesNot) {
    struct Case {
        float x;
        bool ends_at_once;
    } cases[] = {{100, true}, {-100, false}};
    for (const Case& c : cases) {
        LoadLevel({c.x, 0, 0});
        GameObject& caster = GameObject::Create("Caster");
        // Looking straight down from 3 m up, the caster sends the ball into the ground below it;
        // only x differs between the cases.
        caster.transform().SetPositionAndRotation({c.x, 3, 0}, Euler(90, 0, 0));
        Throw().Cast(caster.transform(), 5);
        world->RunSeconds(0.5);
        EXPECT_EQ(Flying(), !c.ends_at_once) << c.x;
    }
}

TEST_F(FireballTest, AHostileBallHurtsThePlayerAndHitsAgainOnEachEntry) {
    LoadRange(40, 60);
    GameObject& caster = GameObject::Create("Flyer");
    caster.transform().SetPosition({-100, 0.5f, 0});
    Fireball& f = Throw();
    // With no speed and no launch offset the ball rests on the caster's spot, where the vantrel
    // stands, so entries depend only on moving the vantrel.
    f.speed = 0;
    f.start_local_pos = glm::vec3(0);
    f.Cast(&Player().transform(), caster.transform());
    // A second collider on the vantrel: still one hit per entry.
    Player().gameObject().AddComponent<SphereCollider>().SetRadius(0.3f);
    world->RunFrames(3);
    EXPECT_EQ(PlayerHealth(), 80);
    Place(Player(), {-100, 0, 5});
    world->RunFrames(2);
    Place(Player(), {-100, 0, 0});
    world->RunFrames(2);
    EXPECT_EQ(PlayerHealth(), 60) << "back inside within the 0.3 s: hit again";
    world->RunSeconds(0.3);
    EXPECT_FALSE(Flying());
}

TEST_F(FireballTest, AKeptBallHidesBackToItsLaunchOffset) {
    LoadRange(8, 60);
    NPCBehaviour& a = Npc("A");
    Fireball& f = Throw();
    // With destroy off, the ball is deactivated after its hit instead of destroyed, so the same
    // object can be cast again.
    f.destroy = false;
    f.Cast(&a.transform(), Player().transform());
    ASSERT_TRUE(RunUntil([&] { return a.hp < a.max_hp; }, 1.5));
    world->RunSeconds(0.35);
    ASSERT_TRUE(Flying());
    EXPECT_FALSE(f.gameObject().activeSelf());
    glm::vec3 p = f.transform().localPosition();
    EXPECT_EQ(p, f.start_local_pos);
    f.Cast(&a.transform(), Player().transform());
    EXPECT_TRUE(f.gameObject().activeSelf()) << "cast again";
    EXPECT_FLOAT_EQ(f.life_time, 0);
}

}  // namespace
}  // namespace vantrel
