// Creatures on uneven ground and by the water: feet on the ground wherever they walk, run or lie, and no
// spawning or wandering into lakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "creatures/BotController.h"
#include "creatures/NPCBehaviour.h"
#include "platform/base/Log.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneWalk.h"
#include "platform/scene/Transform.h"
#include "tests/core/ShellFixture.h"
#include "tests/creatures/CreaturesFixture.h"

namespace vantrel {
namespace {

using States = NPCBehaviour::States;

// A ridge east of the fixture's flat ground, running along Z: up at Grade from its south foot to the crest,
// down again to its north foot.
constexpr float HillX = 600;
constexpr float HillCell = 2;
constexpr int HillCells = 24;
constexpr float Grade = 0.3f;
constexpr float Crest = HillCell * HillCells / 2;

float HillHeight(float z) {
    return 1 + Grade * (Crest - std::abs(std::clamp(z, 0.0f, 2 * Crest) - Crest));
}

std::string Hill() {
    std::string heights;
    for (int k = 0; k <= HillCells; ++k)
        for (int i = 0; i <= 10; ++i)
            heights += Str(heights.empty() ? "" : ", ", HillHeight(float(k) * HillCell));
    return Str(R"({"name": "Hill", "layer": 12, "position": [)", HillX, R"(, 0, 0], "components": [
    {"type": "TerrainCollider", "width": 10, "depth": )",
               HillCells, R"(, "cell_size": )", HillCell, R"(, "heights": [)", heights, "]}]}");
}

// A pond on the meadow: drinkable water over the ground from z = 10 to z = 30.
std::string Pond(float x) {
    return Str(R"({"name": "Pond", "tag": "water", "layer": 4, "position": [)", x,
               R"(, -0.75, 20], "components": [
    {"type": "BoxCollider", "is_trigger": true, "size": [40, 6, 20]},
    {"type": "Food", "type_of_food": "WaterEndless", "values": [{"type": "water", "value": 10}]}]})");
}

bool Upright(const Transform& t) {
    return std::abs(t.rotation().x) < 1e-4f && std::abs(t.rotation().z) < 1e-4f;
}

class GroundTest : public CreaturesFixture {
protected:
    // One creature on the hill `z` metres from its south foot, facing north, with calm periods too long to end
    // by themselves.
    NPCBehaviour& OnHill(float z, const std::string& fields = "", glm::vec3 player_at = {-100, 0, 0}) {
        LoadLevel(player_at, Hill() + ",\n" +
                                 Creature("wolf", "Wolf", {HillX + 10, HillHeight(z) + 2, z},
                                          Str(R"("min_state_time": 1000, "max_state_time": 1000)",
                                              fields.empty() ? "" : ", ", fields)));
        NPCBehaviour& npc = Npc("Wolf");
        npc.Init();
        return npc;
    }
    // Sends a calm creature walking along the yaw at `speed`.
    static void WalkAlong(NPCBehaviour& npc, float yaw, float speed) {
        npc.SetState(States::Walk);
        npc.target_rotation = Euler(0, yaw, 0);
        npc.transform().SetRotation(npc.target_rotation);
        npc.speed = speed;
    }
    static float OffHill(const NPCBehaviour& npc) {
        glm::vec3 p = npc.transform().position();
        return p.y - HillHeight(p.z);
    }
};

TEST_F(GroundTest, FeetStayOnASlopeUpAndDownAtWalkAndDashSpeed) {
    struct Case {
        const char* name;
        bool chase;
        float speed;
    } cases[] = {{"walk", false, 2}, {"dash", true, 8}};
    for (const Case& c : cases) {
        // The chase runs at the vantrel waiting beyond the north foot.
        NPCBehaviour& npc =
            OnHill(2, Str(R"("dash_speed": )", c.speed, R"(, "calm_down_distance": 1000, "attack_range": 1)"),
                   {HillX + 10, 1, 2 * Crest + 30});
        if (c.chase)
            npc.ToBattleState();
        else
            WalkAlong(npc, 0, c.speed);
        ASSERT_NEAR(OffHill(npc), 0, 1e-3f) << c.name << ": Init puts it on the ground";

        // The time it first reaches each metre up the hill's length.
        std::vector<double> reached;
        double t = 0;
        float worst_up = 0, worst_down = 0;
        while (npc.transform().position().z < 2 * Crest - 2) {
            world->RunFrame();
            t += world->frame_time();
            ASSERT_LT(t, 60) << c.name << ": stuck at z " << npc.transform().position().z;
            glm::vec3 p = npc.transform().position();
            while (float(reached.size()) <= p.z) reached.push_back(t);
            // Away from the crest, where the slope turns over between two probes.
            float& worst = p.z < Crest ? worst_up : worst_down;
            if (std::abs(p.z - Crest) > 1) worst = std::max(worst, std::abs(OffHill(npc)));
            EXPECT_TRUE(Upright(npc.transform())) << c.name << " at z " << p.z;
        }
        EXPECT_LT(worst_up, 0.05f) << c.name;
        EXPECT_LT(worst_down, 0.05f) << c.name;
        // The slope neither holds it back going up nor speeds it going down.
        auto speed = [&](int from, int to) { return float(to - from) / float(reached[to] - reached[from]); };
        EXPECT_NEAR(speed(6, 20), c.speed, 0.05f * c.speed) << c.name << " uphill";
        EXPECT_NEAR(speed(28, 42), c.speed, 0.05f * c.speed) << c.name << " downhill";
    }
}

TEST_F(GroundTest, StandingAndLyingDeadOnASlopeItStaysPut) {
    NPCBehaviour& npc = OnHill(10);
    world->RunSeconds(1);
    glm::vec3 standing = npc.transform().position();
    world->RunSeconds(4);
    EXPECT_LT(glm::distance(standing, npc.transform().position()), 0.02f) << "no slide down the slope";
    EXPECT_NEAR(OffHill(npc), 0, 0.05f);

    npc.TakeDamage(1000);
    ASSERT_TRUE(npc.Dead());
    world->RunSeconds(5);
    EXPECT_LT(glm::distance(standing, npc.transform().position()), 0.05f) << "the corpse lies where it fell";
    EXPECT_NEAR(OffHill(npc), 0, 0.05f);
    EXPECT_TRUE(Upright(npc.transform()));
}

TEST_F(GroundTest, ATiltedCreatureStandsUpAsItWalks) {
    NPCBehaviour& npc = OnHill(4);
    WalkAlong(npc, 90, 1);
    npc.transform().SetRotation(Euler(20, 90, 10));
    world->RunFrames(2);
    EXPECT_TRUE(Upright(npc.transform()));
    EXPECT_GT(npc.transform().forward().x, 0.99f) << "its heading kept";
}

TEST_F(GroundTest, OffTheWorldItKeepsItsHeightAndSaysSoOnce) {
    LoadLevel({-100, 0, 0}, Creature("wolf", "Wolf", {-100, 0, 20}, R"("min_state_time": 1000,
                                                                        "max_state_time": 1000)"));
    NPCBehaviour& npc = Npc("Wolf");
    npc.Init();
    WalkAlong(npc, 0, 2);
    world->RunSeconds(0.5);
    EXPECT_NEAR(npc.transform().position().y, 0, 0.03f);

    Log::Capture cap;
    Place(npc, {2000, 7, 0});
    world->RunSeconds(3);
    glm::vec3 p = npc.transform().position();
    EXPECT_NEAR(p.y, 7, 1e-3f) << "no ground: no fall, no climb";
    EXPECT_GT(p.z, 5) << "it walks on";
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);

    // Back over ground it lands on it at once, and a later fall off the edge is news again.
    Place(npc, {-100, 3, 30});
    world->RunFrames(2);
    EXPECT_NEAR(npc.transform().position().y, 0, 0.03f);
    Place(npc, {2000, 7, 0});
    world->RunSeconds(1);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 2);
}

TEST_F(GroundTest, AtTheWaterItTurnsBackOrWaitsOnTheShore) {
    struct Case {
        const char* name;
        bool coward;
        States state;
    } cases[] = {{"walking", false, States::Walk},
                 {"fleeing", true, States::Panic},
                 {"charging", false, States::Agressive}};
    for (const Case& c : cases) {
        // The vantrel stands in the pond, straight ahead of the creature.
        LoadLevel({-100, 0, 20},
                  Pond(-100) + ",\n" +
                      Creature("wolf", "Wolf", {-100, 0, 2},
                               Str(R"("min_state_time": 1000, "max_state_time": 1000, "coward": )",
                                   c.coward ? "true" : "false", R"(, "calm_down_distance": 1000)")));
        NPCBehaviour& npc = Npc("Wolf");
        npc.Init();
        if (c.state == States::Walk) {
            WalkAlong(npc, 0, 3);
        } else {
            npc.ToBattleState();
            ASSERT_EQ(npc.state, c.state) << c.name;
            // It flees straight for the water.
            if (c.state == States::Panic) npc.target_rotation = Euler(0, 0, 0);
        }
        float deepest = 0;
        for (int frame = 0; frame < 8 * 60; ++frame) {
            world->RunFrame();
            deepest = std::max(deepest, npc.transform().position().z - 10);
        }
        glm::vec3 p = npc.transform().position();
        if (c.state == States::Agressive) {
            EXPECT_LT(deepest, 0.1f) << c.name << ": it waits at the edge";
            EXPECT_GT(npc.transform().forward().z, 0.99f) << c.name << ": facing the vantrel";
        } else {
            EXPECT_LT(deepest, 2.5f) << c.name << ": it turns within a couple of metres";
            EXPECT_LT(p.z, 10) << c.name << ": back on the shore";
            EXPECT_LT(npc.transform().forward().z, -0.9f) << c.name << ": heading away from the water";
            EXPECT_FALSE(npc.InWater()) << c.name;
        }
        EXPECT_NEAR(p.y, 0, 0.03f) << c.name;
    }
}

class WaterSpawnTest : public CreaturesFixture {
protected:
    // The meadow around a vantrel at x = -200, the ring 20 to 40 m from it; `water` more objects.
    void LoadRing(const std::string& water) {
        std::string templates = Creature("deer_t", "Deer", {0, -50, 0}, "", false);
        LoadLevel({-200, 0, 0}, templates + (water.empty() ? "" : ",\n" + water),
                  R"("max_spawn_radius": 40, "min_spawn_radius": 20, "max_objects": 100, "respawn_cd": 1000,
                     "layer_mask": 8392704, "setOfBot": [{"objectWithAllowedLayer": "meadow", "keys": ["Deer"]}])",
                  R"({"key": "Deer", "object": "deer_t", "count": 1})");
    }
    static std::string Lake(float x, float z, float size_x, float size_z) {
        return Str(R"({"name": "Lake", "layer": 4, "position": [)", x, ", -0.75, ", z, R"(], "components": [
    {"type": "BoxCollider", "is_trigger": true, "size": [)",
                   size_x, ", 6, ", size_z, R"(]},
    {"type": "Food", "type_of_food": "WaterEndless", "values": [{"type": "water", "value": 10}]}]})");
    }
};

TEST_F(WaterSpawnTest, NothingSpawnsUnderWaterButTheDryShoreIsFine) {
    // Water over the whole ring: every draw is refused, quietly.
    LoadRing(Lake(-200, 0, 100, 100));
    Log::Capture cap;
    EXPECT_EQ(Population().Spawn(""), nullptr);
    EXPECT_EQ(Population().FindWithKey("Deer"), nullptr);
    EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0);

    // Water over the western half: the spawns land in the east, however many.
    LoadRing(Lake(-250, 0, 100, 100));
    for (int i = 0; i < 20; ++i) {
        NPCBehaviour* npc = Population().Spawn("");
        ASSERT_NE(npc, nullptr) << i;
        EXPECT_GT(npc->transform().position().x, -200) << i;
    }

    // A drinking trough or a corpse is no lake: neither keeps a creature from spawning on its spot.
    struct NotWater {
        const char* what;
        std::string object;
    } others[] = {
        {"a solid water source", Str(R"({"name": "Trough", "position": [-200, 0, 0], "components": [
        {"type": "BoxCollider", "size": [100, 1, 100]},
        {"type": "Food", "type_of_food": "WaterEndless"}]})")},
        {"a creature", Creature("lying", "Lying", {-200, 0, 0}, R"("type_of_food": "WaterEndless")")}};
    for (const NotWater& other : others) {
        LoadRing(other.object);
        if (GameObject* lying = GameObject::Find("Lying"))
            lying->GetComponent<SphereCollider>()->SetRadius(60);
        EXPECT_NE(Population().Spawn(""), nullptr) << other.what;
    }
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

class ShippedGroundTest : public ShellFixture {};

TEST_F(ShippedGroundTest, AMinuteInTheWorldLeavesEveryCreatureOnDryGround) {
    Log::Capture cap;
    TutorialDone();
    ASSERT_TRUE(world->LoadScene("game"));
    world->RunFrames(2);
    ASSERT_TRUE(BotController::Instance);
    BotController& population = *BotController::Instance;
    std::vector<glm::vec3> spawned_at;
    Subscription on_spawn = population.OnSpawn.Subscribe(
        [&](NPCBehaviour& npc) { spawned_at.push_back(npc.transform().position()); });
    world->RunSeconds(60);

    EXPECT_GE(spawned_at.size(), 5u);
    for (const glm::vec3& p : spawned_at) EXPECT_FALSE(population.UnderWater(p)) << p.x << ", " << p.z;
    int living = 0;
    for (NPCBehaviour* npc : WokenComponents<NPCBehaviour>()) {
        if (!npc->gameObject().activeInHierarchy() || npc->Dead() || npc->Inert()) continue;
        ++living;
        glm::vec3 p = npc->transform().position();
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(p + glm::vec3(0, 2, 0), glm::vec3(0, -1, 0), 100, hit,
                                     uint32_t(npc->ground_layer_mask)))
            << npc->gameObject().Path();
        EXPECT_LT(std::abs(p.y - hit.point.y), 0.3f)
            << npc->gameObject().Path() << " at " << p.x << ", " << p.z;
    }
    EXPECT_GT(living, 0);
    for (const LogLine& line : cap.lines())
        EXPECT_EQ(line.text.find("no ground"), std::string::npos) << line.text;
}

}  // namespace
}  // namespace vantrel
