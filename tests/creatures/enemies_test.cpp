// The enemies of the shipped game scene: flyers on their patrol loops, wizards at their posts, and the
// fireballs they throw, run frame by frame in the real scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "app/GameAutomation.h"
#include "core/MainConroller.h"
#include "core/MonoPull.h"
#include "core/StaticData.h"
#include "creatures/Airvantrel.h"
#include "creatures/Fireball.h"
#include "creatures/Wizard.h"
#include "creatures/WizardsSpawn.h"
#include "platform/base/Log.h"
#include "platform/content/Json.h"
#include "platform/content/SceneBuilder.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneWalk.h"
#include "platform/scene/Transform.h"
#include "player/PlayerController.h"
#include "tests/core/ShellFixture.h"

namespace vantrel {
namespace {

// Bits 12 and 23, 4096 + 8388608 = 8392704. A building on layer 23 counts as ground too, so a ray
// from above it would give its roof.
constexpr uint32_t GroundMask = (1u << 12) | (1u << 23);

// Loads the real game scene for each test. The helpers find the player, the flyers and the posts
// anew on each call, so they still work after a test has replaced the world.
class EnemiesGameScene : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // Survival: the campaign's missions bring their own objects and zones.
        StaticData::MissionLevel = 0;
        // The mission level and the tutorial are settled before the load, so the scene starts with
        // both already in place.
        TutorialDone();
        ASSERT_TRUE(world->LoadScene("game"));
        world->RunFrames(2);
        // Player() dereferences this instance without a check, so SetUp stops here when the scene
        // has none.
        ASSERT_TRUE(PlayerController::Instance);
    }
    PlayerController& Player() { return *PlayerController::Instance; }
    Automation automation = GameAutomation();
    int Health() { return Player().Stats().GetCurrentValue(StatType::health); }
    // The ground under (x, z), from high above.
    static glm::vec3 GroundAt(float x, float z) {
        // From 500 down over 1000, the ray covers heights from 500 to -500.
        RaycastHit hit;
        EXPECT_TRUE(Physics::Raycast({x, 500, z}, {0, -1, 0}, 1000, hit, GroundMask)) << x << ", " << z;
        return hit.point;
    }
    // The small lift starts the player just above the surface instead of in it, and the sync lets
    // physics find it there before the next step.
    void PutPlayer(glm::vec3 at) {
        Player().transform().SetPosition(at + glm::vec3(0, 0.1f, 0));
        Physics::SyncTransforms();
    }
    static Airvantrel& Flyer(const std::string& name) {
        GameObject* obj = GameObject::Find(name);
        EXPECT_NE(obj, nullptr) << name;
        return *obj->GetComponent<Airvantrel>();
    }
    // Takes the part of the name after the common prefix: "Windmill" finds WizardPost_Windmill.
    static WizardsSpawn& Post(const std::string& name) {
        GameObject* obj = GameObject::Find("WizardPost_" + name);
        EXPECT_NE(obj, nullptr) << name;
        return *obj->GetComponent<WizardsSpawn>();
    }
    // A snapshot of the present moment that runs no frames, so it can be compared directly with
    // the live objects.
    Json Dump() {
        Json dump;
        automation.dumps.WriteAll(dump);
        return dump;
    }
    static int Count(const std::vector<std::string>& sounds, const std::string& name) {
        return int(std::count(sounds.begin(), sounds.end(), name));
    }
    void ExpectFlyersKeepToTheirLoops(int seconds);
    // The player stands this far from the post's middle, on the side of its first wizard.
    void PutPlayerAtPost(WizardsSpawn& post, float distance) {
        glm::vec3 centre = post.transform().position();
        // Dropping the height before normalizing makes `distance` a purely level one. With the
        // centre at (10, 5, 0), the first spot at (10, 3, 8) and a distance of 30, the player goes
        // to x = 10, z = 30. The first spot must not lie straight above or below the centre, or
        // there would be no direction to take.
        glm::vec3 toward = post.positions.at(0) - centre;
        toward.y = 0;
        glm::vec3 spot = centre + glm::normalize(toward) * distance;
        PutPlayer(GroundAt(spot.x, spot.z));
    }
};

// A flyer covers a fixed distance each frame and turns by the clock: at 30 frames a second it flies at half
// the speed, at 144 its turns are wider; at every rate it keeps to its loop.
TEST_F(EnemiesGameScene, FlyersGoRoundTheirLoopsAtAnyFrameRateAndTheDumpSaysWhereTheyAre) {
    // At a fixed distance per frame it is the frames that count: 60 x 45 and 30 x 90 are both
    // 2700, so the flyers cover the same length, and 144 x 30 is 4320. The slower rate needs more
    // seconds to get round.
    struct Case {
        int fps;
        int seconds;
    } cases[] = {{60, 45}, {30, 90}, {144, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        // The world from SetUp serves the case of 60. The rate is set when a world is made, so the
        // other cases need a new world and load the scene again.
        if (c.fps != 60) {
            WorldOptions options;
            options.fps = c.fps;
            NewWorld(options);
            ASSERT_TRUE(world->LoadScene("game"));
            world->RunFrames(2);
        }
        ExpectFlyersKeepToTheirLoops(c.seconds);
    }
}

// Watches the flyers of the current world for the given game time, then checks the recorded
// waypoints against the dump, against their proper order and against where each flyer ended up.
void EnemiesGameScene::ExpectFlyersKeepToTheirLoops(int seconds) {
    std::vector<std::string> names;
    for (Airvantrel* f : WokenComponents<Airvantrel>()) names.push_back(f->gameObject().name());
    ASSERT_GE(names.size(), 4u) << "the river, the farm, the rocks and the meadow";
    // The heights differ from loop to loop.
    std::vector<float> heights;
    for (const std::string& n : names) heights.push_back(Flyer(n).way_points.at(0)->position().y);
    // Sorting puts equal heights side by side, so finding no equal neighbours means that all
    // differ. The comparison is exact: 20 and 20.01 count as different.
    std::sort(heights.begin(), heights.end());
    EXPECT_EQ(std::adjacent_find(heights.begin(), heights.end()), heights.end());

    // Each flyer sees every waypoint in turn and comes back to the first after the last.
    std::map<std::string, std::vector<int>> seen;
    for (int frame = 0; frame < seconds * world->fps(); ++frame) {
        world->RunFrame();
        for (const std::string& n : names) {
            std::vector<int>& order = seen[n];
            const int wp = Flyer(n).WaypointIndex();
            // An index is noted when it changes, so 0, 0, 0, 1, 1, 2 becomes 0, 1, 2. The first
            // entry is whichever waypoint the flyer was heading for at the start.
            if (order.empty() || order.back() != wp) order.push_back(wp);
        }
    }
    // The dump says the same.
    const Json dump = Dump();
    int listed = 0;
    for (const Json& npc : dump["npcs"]) {
        if (npc["kind"] != "Airvantrel") continue;
        ++listed;
        // No frame runs between the last sample and the dump, so the two must agree exactly.
        EXPECT_EQ(npc["waypoint"], seen[npc["name"]].back());
        EXPECT_FALSE(npc["dead"].get<bool>());
    }
    EXPECT_EQ(listed, int(names.size()));
    for (const std::string& n : names) {
        Airvantrel& flyer = Flyer(n);
        const std::vector<int>& order = seen[n];
        const int count = int(flyer.way_points.size());
        // More entries than points means a full round: with four points at least five entries,
        // such as 2, 3, 0, 1, 2. Each next index is one higher modulo the count, so after 3 comes
        // (3 + 1) % 4 = 0.
        ASSERT_GT(int(order.size()), count) << n << ": once round and on";
        for (size_t i = 1; i < order.size(); ++i)
            EXPECT_EQ(order[i], (order[i - 1] + 1) % count) << n << " skipped a waypoint";
        // Still on its loop: near the middle of its points, at their height.
        glm::vec3 middle(0.0f);
        for (const Ref<Transform>& wp : flyer.way_points) middle += wp->position();
        middle /= float(count);
        glm::vec3 at = flyer.transform().position();
        // Distance is taken on the level plane and height checked apart. The limit of 70 has to
        // hold the size of a loop as well as the wide turns at high frame rates.
        EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(middle.x, middle.z)), 70.0f) << n;
        EXPECT_NEAR(at.y, middle.y, 8.0f) << n;
    }
}

TEST_F(EnemiesGameScene, AFlyerWithThePlayerInReachThrowsOncePerCooldownAndCannotBeHurt) {
    Airvantrel& flyer = Flyer("Airvantrel_Farm");
    // With so long a reach the player stays in range all round the loop, which leaves the cooldown
    // as the limit on throws.
    flyer.attack_distance = 1000;
    flyer.attack_cd = 2;
    world->RunSeconds(0.7);  // the next distance check sees the player in reach
    // The result is dropped on purpose: this clears the sounds started so far, so the loop counts
    // throws from here on.
    Started();
    std::vector<int> throws;
    bool aimed_at_player = false;
    // Nine seconds are 540 frames. Four throws span three gaps of at most 121 frames, 363 in all,
    // which leaves room for a full cooldown before the first.
    for (int frame = 0; frame < 60 * 9; ++frame) {
        world->RunFrame();
        if (Count(Started(), Airvantrel::AttackSound) > 0) throws.push_back(frame);
        // Taken every frame, because a ball can hit and be gone between two throws.
        const Json dump = Dump();
        for (const Json& ball : dump["fireballs"])
            if (ball["caster"] == "Airvantrel" && ball["target"] == "Player") aimed_at_player = true;
    }
    ASSERT_GE(throws.size(), 4u);
    for (size_t i = 1; i < throws.size(); ++i) {
        EXPECT_GE(throws[i] - throws[i - 1], 120) << "2 s at 60 frames a second";
        EXPECT_LE(throws[i] - throws[i - 1], 121) << "rounded up to a whole frame";
    }
    EXPECT_TRUE(aimed_at_player);
    const Json dump = Dump();
    for (const Json& npc : dump["npcs"])
        if (npc["name"] == "Airvantrel_Farm") {
            EXPECT_EQ(npc["hp"], 0) << "no health to lose";
        }
    EXPECT_EQ(flyer.GetComponent<NPCBehaviour>(), nullptr) << "nothing a bite or a fireball can hurt";
}

TEST_F(EnemiesGameScene, AFlyerHoldsItsPlaceWhileTheGameIsPaused) {
    Airvantrel& flyer = Flyer("Airvantrel_River");
    world->RunSeconds(1);
    MainConroller::Instance->Pause();
    const glm::vec3 at = flyer.transform().position();
    world->RunSeconds(2);
    // An exact comparison, with no tolerance: a paused flyer must not move at all, not even by a
    // rounding error.
    EXPECT_EQ(flyer.transform().position(), at);
    MainConroller::Instance->Play(true);
    world->RunFrames(2);
    // Two frames of flight, each move_speed long, whatever the clock says: at 0.2 that is 0.4. The
    // turn made in two frames is slight enough for the straight distance to match.
    EXPECT_NEAR(glm::distance(flyer.transform().position(), at), 2 * flyer.move_speed, 1e-3f) << "per frame";
}

TEST_F(EnemiesGameScene, AFlyerThatPassedItsWaypointTurnsBackForItAndRejoinsItsLoop) {
    Airvantrel& flyer = Flyer("Airvantrel_Meadow");
    world->RunSeconds(0.5);
    const int was = flyer.WaypointIndex();
    // A negative index would let the later checks for a changed waypoint pass without the flyer
    // having reached anything.
    ASSERT_GE(was, 0);
    // Far past the point, flying away from it.
    const glm::vec3 wp = flyer.target->position();
    // It is put 150 beyond the point along z with no rotation, so it has to turn right round
    // before it can come back.
    flyer.transform().SetPositionAndRotation(wp + glm::vec3(0, 0, 150), Euler(0, 0, 0));
    Physics::SyncTransforms();
    world->RunSeconds(30);
    EXPECT_NE(flyer.WaypointIndex(), was) << "it came back and touched it";
    const int now = flyer.WaypointIndex();
    // The first change shows that it came back to one point; a second one shows that it goes on to
    // the next.
    world->RunSeconds(10);
    EXPECT_NE(flyer.WaypointIndex(), now) << "and flies its loop again";
}

// A wizard's ball thrown across the farmhouse, or past it: the house (rock layer) stops it.
TEST_F(EnemiesGameScene, AFireballMeetingAWallEndsThereAndSparesTheTargetBehindIt) {
    GameObject* house = GameObject::Find("Farmhouse");
    ASSERT_NE(house, nullptr);
    const glm::vec3 middle = house->transform().position();
    // An offset of 0 sends the ball through the middle of the house; -22 shifts both thrower and
    // target sideways, so that it flies past.
    struct Case {
        float offset_z;
        bool hurts;
    } cases[] = {{0, false}, {-22, true}};
    for (const Case& c : cases) {
        PutPlayer(GroundAt(middle.x + 14, middle.z + c.offset_z));
        world->RunFrames(3);
        const int before = Health();
        GameObject& caster = GameObject::Create("Caster");
        caster.transform().SetPosition(GroundAt(middle.x - 14, middle.z + c.offset_z));
        caster.transform().LookAt(Player().position());
        // Ref turns false once the object is destroyed, so `ball` itself tells whether the
        // fireball still exists.
        Ref<GameObject> ball = Instantiate(Asset<Prefab>(Prefab::LoadAsset("WizardFireball")));
        ASSERT_TRUE(ball);
        ball->GetComponent<Fireball>()->Cast(&Player().transform(), caster.transform());
        // 28 m at 15 m/s; the house stands half way.
        world->RunSeconds(1.2);
        if (!c.hurts) {
            EXPECT_FALSE(ball) << "gone at the wall, long before its lifetime";
        }
        // By now 2.4 s have passed, enough for 36 m, so a ball with a free path has reached the
        // player.
        world->RunSeconds(1.2);
        EXPECT_EQ(Health() < before, c.hurts) << c.offset_z;
        world->RunSeconds(2);
        EXPECT_FALSE(ball);
        // The same world serves both cases, so the thrower is removed before the next one is made.
        Destroy(&caster);
    }
}

TEST_F(EnemiesGameScene, AFireballThatMissesVanishesAtTheEndOfItsLifetime) {
    // Up into the open sky from the start, at a point that is not there by the time the ball arrives.
    GameObject& mark = GameObject::Create("Mark");
    mark.transform().SetPosition(Player().position() + glm::vec3(0, 200, 0));
    Ref<GameObject> ball = Instantiate(Asset<Prefab>(Prefab::LoadAsset("AirvantrelFireball")));
    ASSERT_TRUE(ball);
    Fireball& f = *ball->GetComponent<Fireball>();
    const float ttl = f.TTL;
    f.Cast(&mark.transform(), Player().transform());
    // The two waits bracket the end of the lifetime: with a TTL of 4 the ball must still be there
    // at 3.9 s and be gone at 4.1 s.
    world->RunSeconds(ttl - 0.1);
    EXPECT_TRUE(ball);
    const Json flying = Dump()["fireballs"];
    ASSERT_EQ(flying.size(), 1u);
    EXPECT_EQ(flying[0]["caster"], "Player");
    // The mark is a bare object, and the dump gives it as "Object", not by its own name.
    EXPECT_EQ(flying[0]["target"], "Object");
    world->RunSeconds(0.2);
    EXPECT_FALSE(ball);
    EXPECT_TRUE(Dump()["fireballs"].empty());
}

// The player comes, leaves and comes back, while one wizard's health shows whether the group was
// kept or made anew.
TEST_F(EnemiesGameScene, AWizardGroupIsShownOnlyWhileThePlayerIsAtItsPostAndKeepsItsState) {
    WizardsSpawn& post = Post("Windmill");
    ASSERT_TRUE(post.parent);
    ASSERT_GE(post.wizards.size(), 2u);
    EXPECT_FALSE(post.parent->activeSelf()) << "the player starts far away";
    PutPlayerAtPost(post, 30);
    // The post needs some time to notice that the player has come or gone, so the test waits half
    // a second after each move.
    world->RunSeconds(0.5);
    ASSERT_TRUE(post.parent->activeSelf());
    NPCBehaviour& wizard = *post.wizards[0];
    ASSERT_NE(dynamic_cast<Wizard*>(&wizard), nullptr);
    EXPECT_EQ(wizard.hp, wizard.max_hp) << "readied when first shown";
    // The wound is the mark to look for later: a group that was reset would come back with full
    // health. It must be less than the wizard's whole health.
    wizard.TakeDamage(30);
    const int hp = wizard.hp;

    PutPlayer(GroundAt(0, 0));
    world->RunSeconds(0.5);
    EXPECT_FALSE(post.parent->activeSelf());
    bool listed = false;
    const Json dump = Dump();
    // A hidden wizard must still be in the dump, marked inactive; `listed` guards against the loop
    // passing because no name matched.
    for (const Json& npc : dump["npcs"])
        if (npc["name"] == wizard.gameObject().name()) {
            listed = true;
            EXPECT_EQ(npc["kind"], "Wizard");
            EXPECT_FALSE(npc["active"].get<bool>());
        }
    EXPECT_TRUE(listed);

    // Back again: the same wizard, hurt as it was, and casting at the player.
    PutPlayerAtPost(post, 16);
    Started();
    bool cast = false, hit = false;
    const int health = Health();
    std::vector<std::string> sounds;
    // Up to 12 seconds, ending at the first hit. The player is not moved meanwhile, so a ball
    // aimed at it should arrive.
    for (int frame = 0; frame < 60 * 12 && !hit; ++frame) {
        world->RunFrame();
        // Started gives the sounds since its last call, so they are gathered here for the counts
        // after the loop.
        for (std::string& name : Started()) sounds.push_back(std::move(name));
        const Json now = Dump();
        for (const Json& ball : now["fireballs"])
            if (ball["caster"] == "Wizard" && ball["target"] == "Player") cast = true;
        // Lost health alone might have another cause, so the sound of the wizard's ball must have
        // been heard as well.
        hit = Health() < health && Count(sounds, "fireball_arcane") > 0;
    }
    EXPECT_TRUE(post.parent->activeSelf());
    EXPECT_EQ(wizard.hp, hp) << "nothing was reset";
    EXPECT_TRUE(cast) << "a wizard shown again still fights";
    EXPECT_TRUE(hit) << "and its fireball reaches a player who stands still";
    EXPECT_GT(Count(sounds, "wizard_attack"), 0);
    EXPECT_GT(Count(sounds, "fireball_arcane"), 0) << "the wizard's ball has a sound of its own";
}

TEST_F(EnemiesGameScene, KilledWizardsComeBackToTheirSpotsAfterTheDelayInTheOrderTheyDied) {
    WizardsSpawn& post = Post("Watchtower");
    ASSERT_GE(post.wizards.size(), 2u);
    PutPlayerAtPost(post, 35);
    world->RunSeconds(0.5);
    ASSERT_TRUE(post.parent->activeSelf());
    // These references stay good through death and return, because the post revives the same
    // objects.
    NPCBehaviour& first = *post.wizards[0];
    NPCBehaviour& second = *post.wizards[1];
    const glm::vec3 spot = post.positions[0];
    // Dragged off its spot before it dies.
    first.transform().SetPosition(first.transform().position() + glm::vec3(6, 0, 4));
    Physics::SyncTransforms();
    world->RunFrames(2);
    const int gold = StaticData::GoldCurrent;
    first.TakeDamage(1000);
    // One frame between the two deaths fixes their order in resp_list and lets the return of the
    // first be told from that of the second.
    world->RunFrames(1);
    second.TakeDamage(1000);
    ASSERT_TRUE(first.Dead() && second.Dead());
    EXPECT_GT(StaticData::GoldCurrent, gold) << "a kill at a post pays like any other";
    ASSERT_EQ(post.resp_list.size(), 2u);
    EXPECT_EQ(post.resp_list[0]->obj.get(), &first);

    int frames = 0, first_back = -1, second_back = -1;
    // -1 stands for not back yet. The limit of 3600 frames, one minute, ends the loop if a wizard
    // stays dead, and the checks below then fail.
    while ((first_back < 0 || second_back < 0) && frames < 60 * 60) {
        world->RunFrame();
        ++frames;
        if (first_back < 0 && !first.Dead()) first_back = frames;
        if (second_back < 0 && !second.Dead()) second_back = frames;
    }
    // Seconds turned into frames at 60 a second: a respawn_time of 20 gives 1200, so the first
    // must return between frames 1199 and 1201.
    const int delay = int(post.respawn_time * 60);
    // The first died a frame before these frames were counted.
    EXPECT_GE(first_back, delay - 1) << "not before its delay";
    EXPECT_LE(first_back, delay + 1) << "on the first frame past it";
    EXPECT_GE(second_back, first_back) << "each after its own delay, in the order of their deaths";
    // One frame for the later death and one more for rounding.
    EXPECT_LE(second_back - first_back, 2);
    EXPECT_TRUE(post.resp_list.empty());
    EXPECT_EQ(first.hp, first.max_hp);
    const glm::vec3 back = first.transform().position();
    // By this time the first may have lived a few frames while the second was still dead, hence
    // the small tolerance instead of an exact match.
    EXPECT_NEAR(back.x, spot.x, 0.3f);
    EXPECT_NEAR(back.z, spot.z, 0.3f);
    EXPECT_NEAR(back.y, GroundAt(spot.x, spot.z).y, 0.5f) << "on the ground";
}

// Checks that a wizard from the pool, unlike those at the posts, carries a prefab that yields an
// object with a Fireball. No cast is run.
TEST_F(EnemiesGameScene, ThePopulationsWizardsCastTheirFireballs) {
    GameObject* obj = MonoPull::Instance ? MonoPull::Instance->Pop("Wizard") : nullptr;
    ASSERT_NE(obj, nullptr);
    Wizard* wizard = obj->GetComponent<Wizard>();
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(wizard->fireball);
    GameObject* ball = Instantiate(wizard->fireball);
    ASSERT_NE(ball, nullptr);
    EXPECT_NE(ball->GetComponent<Fireball>(), nullptr);
    Destroy(ball);
    // The wizard goes back under the key it was taken with, so the pool ends as it began.
    MonoPull::Instance->Return(obj, "Wizard");
}

}  // namespace
}  // namespace vantrel
