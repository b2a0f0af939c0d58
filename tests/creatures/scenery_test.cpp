/*
 * Checks the objects around the creatures: health bars, breakables, followers, spawn zones, pinned
 * objects, a dancer and the lines of an editor drawing. Apart from that drawing, which is tested
 * as a plain function, the tests build a small level, take components out of it by object name and
 * read their public fields. Moving an object with Place only changes its position; touching,
 * leaving, turning and pinning show up after the world has run some frames, so the order of
 * placing, running and checking matters. The spawn zone tests also share the pool and the
 * population's OnDeath with the rest of the game code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MonoPull.h"
#include "creatures/BreakableObject.h"
#include "creatures/ConfineBot.h"
#include "creatures/EditorNPC_ranges.h"
#include "creatures/FollwingAnimals.h"
#include "creatures/HealthIndicator.h"
#include "creatures/NPCDance.h"
#include "creatures/NPCDontMove.h"
#include "creatures/SpawnZone.h"
#include "platform/animation/AnimatorController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "tests/creatures/CreaturesFixture.h"

namespace vantrel {
namespace {

// Adds lookup by object name and a level with one deer zone to the common creature setup.
class SceneryTest : public CreaturesFixture {
protected:
    template <class T>
    static T& Get(const std::string& name) {
        // The name must be in the loaded level and its object must carry a T, because the result
        // is dereferenced right away.
        GameObject* go = GameObject::Find(name);
        EXPECT_NE(go, nullptr) << name;
        return *go->GetComponent<T>();
    }
    static float Alpha(const Ref<SpriteRenderer>& sprite) { return sprite->color.a; }
    // The player away at (-100, 0, -50), a deer template far off, a zone of up to `max_objects` deer at
    // (-100, 0, 0), and `pool` the pool's deer entry.
    void LoadDeerZone(int max_objects, const std::string& pool) {
        // The trigger has a radius of 5, so a player 50 units away starts outside it. The
        // population's ring is empty, with a minimum of 2 over a maximum of 1, and its respawn_cd
        // is 1000, so deer on the ground can only come from the zone. Mask 4096 is 2 to the power
        // of 12, the meadow's layer.
        LoadLevel({-100, 0, -50}, Creature("deer_t", "Deer", {0, -50, 0}, "", false) + R"(,
      {"name": "Zone", "position": [-100, 0, 0], "components": [
        {"type": "SphereCollider", "is_trigger": true, "radius": 5},
        {"type": "SpawnZone", "max_objects": )" + std::to_string(max_objects) + R"(, "spawn_radius": 4,
         "layer_mask": 4096, "allowed_objects_keys": ["Deer"]}]})",
                  R"("max_spawn_radius": 1, "min_spawn_radius": 2, "respawn_cd": 1000)", pool);
    }
};

TEST_F(SceneryTest, AHealthBarShowsItsValueAsTheFillsWidthAndFades) {
    LoadLevel({0, 0, 0}, Creature("wolf", "Wolf", {-100, 0, 10}));
    HealthIndicator& bar = Get<HealthIndicator>("HealthBar");
    // The template's fill is 1.5 tall; the value rewrites it to 1.
    bar.Init();
    bar.SetValue(0.5f);
    EXPECT_EQ(bar.fill_trans->localScale(), glm::vec3(0.5f, 1, 1));
    EXPECT_FLOAT_EQ(bar.value(), 0.5f);
    // The fill is stretched on purpose before the second Init. If that call measured the width
    // again, a value of 1 would give 4 here.
    bar.fill_trans->SetLocalScale({4, 1, 1});
    bar.Init();
    bar.SetValue(1);
    EXPECT_FLOAT_EQ(bar.fill_trans->localScale().x, 1) << "the full width stays the one of the first Init";

    bar.Show();
    // Half the alpha after 0.25 s means a fade of about 0.5 s. The next 0.3 s run past its end,
    // where alpha has to rest at exactly 1.
    world->RunSeconds(0.25);
    EXPECT_NEAR(Alpha(bar.sr_fill), 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(Alpha(bar.sr_back), Alpha(bar.sr_fill));
    world->RunSeconds(0.3);
    EXPECT_FLOAT_EQ(Alpha(bar.sr_fill), 1);
    bar.Hide();
    world->RunSeconds(0.25);
    EXPECT_NEAR(Alpha(bar.sr_back), 0.5f, 0.05f);
    world->RunSeconds(0.3);
    EXPECT_FLOAT_EQ(Alpha(bar.sr_back), 0);
    // Both fades must have ended their routines, not just reached their final alpha, or a finished
    // bar would go on doing work in later frames.
    EXPECT_EQ(bar.RoutineCount(), 0);
}

TEST_F(SceneryTest, AHealthBarStaysUprightReadableFromTheCamera) {
    LoadLevel({0, 0, 0}, Creature("wolf", "Wolf", {-100, 0, 10}) + R"(,
      {"name": "Eye", "tag": "MainCamera", "position": [-90, 6, 10], "components": [{"type": "Camera"}]})");
    Camera& eye = Get<Camera>("Eye");
    Player().camera = &eye;
    HealthIndicator& bar = Get<HealthIndicator>("HealthBar");
    world->RunFrames(1);
    glm::vec3 forward = bar.transform().forward();
    EXPECT_NEAR(forward.y, 0, 1e-5f) << "upright";
    // Seen along its +Z from the camera's side, so the sprite reads unmirrored.
    glm::vec3 away = bar.transform().position() - eye.transform().position();
    // The camera sits higher than the ground the bar stands over, but an upright bar can only turn
    // sideways. Dropping the height leaves the part of the direction it can match; a dot product
    // of 0.999 allows under 3 degrees of error.
    away.y = 0;
    EXPECT_GT(glm::dot(forward, glm::normalize(away)), 0.999f);
}

TEST_F(SceneryTest, ABreakableBreaksOnceWhenThePlayerTouchesIt) {
    LoadLevel({-100, 0, 0}, R"({"name": "Crate", "position": [-100, 0.5, 4], "components": [
        {"type": "BoxCollider"}, {"type": "SphereCollider", "is_trigger": true, "radius": 1.5},
        {"type": "BreakableObject", "taskKey": "Crate", "destrucitonForce": 6}]},
      {"name": "Stranger", "position": [-100, 0.5, 10], "components": [
        {"type": "Rigidbody", "is_kinematic": true}, {"type": "SphereCollider", "radius": 0.5}]})");
    BreakableObject& crate = Get<BreakableObject>("Crate");
    Started();
    // Something that is not the player brushes it first.
    Place(Get<Rigidbody>("Stranger"), {-100, 0.5f, 5});
    // The stranger's sphere of radius 0.5 is 1 unit from the centre of the trigger of radius 1.5,
    // so the two do overlap and the crate has a contact to ignore.
    world->RunFrames(3);
    EXPECT_FALSE(crate.blocked);
    // An unbroken crate has no rigidbody; it gains one only when it breaks.
    EXPECT_EQ(crate.GetComponent<Rigidbody>(), nullptr);
    Place(Get<Rigidbody>("Stranger"), {-100, 0.5f, 30});

    Place(Player(), {-100, 0, 2.2f});
    world->RunFrames(2);
    ASSERT_TRUE(crate.blocked);
    ASSERT_TRUE(crate.rb);
    EXPECT_FALSE(crate.rb->isKinematic());
    EXPECT_TRUE(crate.rb->useGravity());
    // The push is visible in the velocity only after a further frame.
    world->RunFrames(1);
    EXPECT_GT(crate.rb->velocity().z, 1.0f) << "knocked away from the player";
    Place(Player(), {-100, 0, -10});
    world->RunFrames(3);
    // The crate has been knocked away by now, so the second touch is aimed at where it lies and
    // not at where it stood.
    Place(Player(), crate.transform().position() - glm::vec3(0, 0, 1.2f));
    world->RunFrames(3);
    EXPECT_EQ(Started(), std::vector<std::string>{"break_wood"}) << "one crack for two touches";
    // A second break would have added another body or another sound.
    EXPECT_EQ(crate.gameObject().GetComponents<Rigidbody>().size(), 1u);
}

TEST_F(SceneryTest, AFollowerStandsNearThePlayerAndWalksAfterItWhenFar) {
    LoadLevel({-100, 0, 0},
              R"({"name": "Follower", "position": [-100, 0, 8], "rotation": [0, 90, 0], "components": [
        {"type": "FollwingAnimals", "rotation_speed": 50}]})");
    FollwingAnimals& follower = Get<FollwingAnimals>("Follower");
    // The follower reports walking through the bool "Walk", so the controller needs that parameter
    // even though its single state does not use it.
    auto controller = AnimatorController::FromText(
        R"({"parameters": [{"name": "Walk", "type": "bool"}], "states": [{"name": "Stand"}]})",
        "follower_test");
    Animator& anim = follower.gameObject().AddComponent<Animator>();
    anim.controller = Asset<AnimatorController>(controller);
    follower.anim = &anim;
    // The level gives no move_speed, so this value has been taken from the player.
    EXPECT_FLOAT_EQ(follower.move_speed, 8) << "the player's base speed";

    world->RunSeconds(1.1);
    EXPECT_FALSE(follower.out_of_range());
    EXPECT_FALSE(anim.GetBool("Walk"));
    EXPECT_NEAR(follower.transform().position().z, 8, 1e-3f) << "8 units away it stands";
    // It started turned by 90 degrees, looking along +X, so facing the player along -Z shows that
    // it turns even while standing.
    EXPECT_LT(follower.transform().forward().z, -0.99f) << "facing the player";

    Place(Player(), {-100, 0, -2});
    // The player is now 10 units away, where 8 still counted as near. The flag may follow the move
    // with a delay of up to about a second, so the test waits for it.
    ASSERT_TRUE(RunUntil([&] { return follower.out_of_range(); }, 1.05));
    EXPECT_TRUE(anim.GetBool("Walk"));
    float from = follower.transform().position().z;
    world->RunSeconds(0.5);
    // Half a second at 8 units per second gives 4 units.
    EXPECT_NEAR(from - follower.transform().position().z, 4, 0.1f) << "at 8 units per second";
}

TEST_F(SceneryTest, ASpawnZoneFillsOnEachEntryAndEmptiesWhenThePlayerLeaves) {
    LoadDeerZone(3, R"({"key": "Deer", "object": "deer_t"})");
    SpawnZone& zone = Get<SpawnZone>("Zone");
    Place(Player(), {-100, 0, 0});
    world->RunFrames(2);
    ASSERT_EQ(zone.objects_spawned.size(), 3u);
    for (auto& obj : zone.objects_spawned) {
        glm::vec3 p = obj->transform().position();
        EXPECT_LE(glm::distance(glm::vec2(p.x, p.z), glm::vec2(-100, 0)), 4.0f);
        EXPECT_NEAR(p.y, 0, 1e-3f);
        EXPECT_TRUE(obj->activeInHierarchy());
        NPCBehaviour& npc = *obj->GetComponent<NPCBehaviour>();
        EXPECT_EQ(npc.hp, npc.max_hp) << "readied as the population readies its own";
    }
    // A death in the zone reaches the population's listeners (kill reward, missions).
    int heard = 0;
    auto listening = Population().OnDeath.Subscribe([&](NPCBehaviour&) { ++heard; });
    NPCBehaviour& victim = *zone.objects_spawned.front()->GetComponent<NPCBehaviour>();
    victim.TakeDamage(victim.max_hp + 1);
    EXPECT_EQ(heard, 1);
    // The zone empties its own list when the player leaves, so a copy is kept to check the objects
    // afterwards. The dead deer is among them and must go back as well.
    std::vector<Ref<GameObject>> placed = zone.objects_spawned;
    Place(Player(), {-100, 0, -50});
    world->RunFrames(2);
    EXPECT_TRUE(zone.objects_spawned.empty());
    for (auto& obj : placed) EXPECT_FALSE(obj->activeInHierarchy());

    // Two colliders of the player enter together: twice the objects.
    Player().gameObject().AddComponent<SphereCollider>().SetRadius(0.2f);
    Place(Player(), {-100, 0, 0});
    world->RunFrames(2);
    // Every entering collider brings a full set of max_objects, whatever is already out: 2 x 3 =
    // 6.
    EXPECT_EQ(zone.objects_spawned.size(), 6u);
}

// The zone listens to the pool's creatures of its keys from its start, but relays a death only once it has
// placed that creature itself.
TEST_F(SceneryTest, ASpawnZoneRelaysOnlyTheDeathsOfCreaturesItPlaced) {
    LoadDeerZone(1, R"({"key": "Deer", "object": "deer_t", "count": 1})");
    SpawnZone& zone = Get<SpawnZone>("Zone");
    // One frame lets the zone start and begin listening before the deer is taken, so the silence
    // below is a choice and not a missing subscription.
    world->RunFrames(1);
    int heard = 0;
    auto listening = Population().OnDeath.Subscribe([&](NPCBehaviour&) { ++heard; });
    GameObject* taken = MonoPull::Instance->Pop("Deer");
    ASSERT_NE(taken, nullptr);
    NPCBehaviour& deer = *taken->GetComponent<NPCBehaviour>();
    deer.Init();
    deer.TakeDamage(deer.max_hp + 1);
    EXPECT_EQ(heard, 0) << "taken out of the pool by someone else";
    MonoPull::Instance->Return(taken, "Deer");
    Place(Player(), {-100, 0, 0});
    world->RunFrames(2);
    ASSERT_EQ(zone.objects_spawned.size(), 1u);
    EXPECT_EQ(zone.objects_spawned.front().get(), taken) << "the pool hands the same deer out";
    // The earlier reference still names this deer, since the pool returned the same object, and it
    // was readied again after its first death.
    deer.TakeDamage(deer.max_hp + 1);
    EXPECT_EQ(heard, 1);
}

TEST_F(SceneryTest, ASpawnZoneOverNoGroundPlacesAtTheOrigin) {
    LoadLevel({-100, 0, 0});
    GameObject& go = GameObject::Create("Zone");
    go.transform().SetPosition({-100, -500, 0});
    SpawnZone& zone = go.AddComponent<SpawnZone>();
    // With no ground to hit, the result is the zero vector and not a point near the zone, which
    // stands at x = -100.
    EXPECT_EQ(zone.GetRndSpawnPosition(), glm::vec3(0));
    zone.AttachToGround();
    EXPECT_NEAR(go.transform().position().y, -2, 1e-3f)
        << "no ground below: it climbs onto the ground's underside";
}

TEST_F(SceneryTest, PinnedObjectsWaitForThePlayerToComeNear) {
    LoadLevel({-100, 0, 0}, R"({"name": "Pinned", "position": [-100, 0, 20], "components": [
        {"type": "ConfineBot", "canMoveWhenPlayerCloserThan": 10}]},
      {"name": "Still", "position": [-100, 0, 30], "components": [
        {"type": "NPCDontMove", "canMoveWhenPlayerCloserThan": 10}]})");
    world->RunFrames(1);
    for (const char* name : {"Pinned", "Still"}) {
        // The player is far from both at their turn: 20 units from the first, and after moving to
        // z = 11 still 19 from the second.
        Transform& t = GameObject::Find(name)->transform();
        glm::vec3 home = t.position();
        t.SetPosition(home + glm::vec3(3, 0, 0));
        world->RunFrames(1);
        EXPECT_EQ(t.position(), home) << name << " is put back while the player is far";
        Place(Player(), home - glm::vec3(0, 0, 9));
        // Shifted by 3, the object is about 9.5 units from the player (the root of 81 + 9), so it
        // is within the limit of 10 both at home and here.
        t.SetPosition(home + glm::vec3(3, 0, 0));
        world->RunFrames(1);
        EXPECT_EQ(t.position(), home + glm::vec3(3, 0, 0)) << name << " is free once the player is near";
    }
}

TEST_F(SceneryTest, ADancerCirclesItsTarget) {
    LoadLevel({-100, 0, 0}, R"({"id": "pole", "name": "Pole", "position": [-100, 0, 20]},
      {"name": "Dancer", "position": [-95, 0, 20], "components": [
        {"type": "NPCDance", "speed": 3, "rotation_speed": 4, "target": "pole", "Key": "Dance"}]})");
    Transform& dancer = GameObject::Find("Dancer")->transform();
    float nearest = 1e9f, farthest = 0;
    // The distance is taken in every frame, so a short swing outwards counts too. The dancer
    // starts 5 units from the pole.
    for (int i = 0; i < 300; ++i) {
        world->RunFrame();
        float d = glm::distance(dancer.position(), glm::vec3(-100, 0, 20));
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
    }
    EXPECT_LT(farthest, 8.0f) << "it keeps coming back to its target";
    EXPECT_NEAR(dancer.forward().y, 0, 1e-5f);
}

TEST(EditorNPC_ranges, DrawsAClosedDiamondAroundThePointAboveTheCreature) {
    auto lines = EditorNPC_ranges::Diamond({0, 1, 0}, 2, Color::Red());
    // The corners lie 2 units from the centre along X and Z at the centre's height. Each corner
    // starts one line and ends another, which is what closes the shape.
    std::vector<std::pair<glm::vec3, glm::vec3>> expected = {
        {{-2, 1, 0}, {0, 1, 2}}, {{2, 1, 0}, {0, 1, -2}}, {{0, 1, 2}, {2, 1, 0}}, {{0, 1, -2}, {-2, 1, 0}}};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].from, expected[i].first) << i;
        EXPECT_EQ(lines[i].to, expected[i].second) << i;
        EXPECT_EQ(lines[i].color, Color::Red());
    }
}

}  // namespace
}  // namespace vantrel
