/*
 * Runs a world with a live population and checks how creatures are spawned on a ring around the
 * player, capped, recycled through the pool, found by key and reported when they die. Tests load a
 * level through LoadPopulation, which also subscribes the counters, then let time pass with Ticks
 * and compare Out() and the counters with the expected result. The player's place decides the
 * kind: x = -200 is meadow and gives deer, x = 200 is rock and gives wolves. Several tests set
 * max_objects to 0, so that one creature is out and its reuse is easy to follow.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/GameAutomation.h"
#include "core/MonoPull.h"
#include "core/StaticData.h"
#include "creatures/BotController.h"
#include "creatures/NPCBehaviour.h"
#include "creatures/NoSpawnGround.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "tests/creatures/CreaturesFixture.h"
#include "tests/platform/AllocationCounter.h"

namespace vantrel {
namespace {

// Layers 12 and 23.
constexpr const char* GroundMask = "8392704";

class PopulationTest : public CreaturesFixture {
protected:
    // Deer may live on the meadow (west), wolves on the rocks (east); both templates are passive.
    void LoadPopulation(glm::vec3 player_at, const std::string& tuning = "",
                        const std::string& extra_objects = "") {
        // The tuning text goes after the defaults, and the tests rely on a key repeated there
        // replacing the earlier one: "max_objects": 0 wins over the 3 above it.
        std::string population =
            Str(R"("max_spawn_radius": 40, "min_spawn_radius": 20, "destroy_radius_sqr": 10000,
            "max_objects": 3, "respawn_cd": 1, "layer_mask": )",
                GroundMask, R"(, "setOfBot": [
              {"objectWithAllowedLayer": "meadow", "keys": ["Deer"], "density": 2},
              {"objectWithAllowedLayer": "rocks", "keys": ["Wolf"], "density": 1}])",
                tuning.empty() ? "" : ", ", tuning);
        std::string templates = Creature("deer_t", "Deer", {0, -50, 0}, "", false) + ",\n" +
                                Creature("wolf_t", "Wolf", {0, -50, 0}, "", false);
        if (!extra_objects.empty()) templates += ",\n" + extra_objects;
        LoadLevel(player_at, templates, population,
                  R"({"key": "Deer", "object": "deer_t", "count": 1}, {"key": "Wolf", "object": "wolf_t"})");
        // The handlers write to this fixture's counters, which keep their values when a test loads
        // a second level.
        subs += Population().OnInit.Subscribe([this](NPCBehaviour&) { ++inits; });
        subs += Population().OnSpawn.Subscribe([this](NPCBehaviour&) { ++spawns; });
        subs += Population().OnDeath.Subscribe([this](NPCBehaviour&) { ++deaths; });
        subs += Population().OnEated.Subscribe([this](NPCBehaviour&) { ++eaten; });
    }
    // Whole population ticks (respawn_cd 1 s).
    void Ticks(int n) { world->RunSeconds(n); }
    // The list comes back by value, so one taken before a tick stays as it was and can be compared
    // with the list after it.
    std::vector<NPCBehaviour*> Out() { return Population().GetSpawnedObjects(); }
    // Finds the node by the address of its creature. A creature the population has no node for
    // gives "?", which equals no key of this level, so a comparison with a real key fails.
    std::string KeyOf(const NPCBehaviour& npc) {
        for (auto& node : Population().all_inited_npc)
            if (node->npc.get() == &npc) return node->pull_key;
        return "?";
    }

    SubscriptionSet subs;
    int inits = 0, spawns = 0, deaths = 0, eaten = 0;
};

TEST_F(PopulationTest, SpawnsOnTheRingTheKindsItsGroundAllowsUpToOneOverTheCap) {
    struct Case {
        float x;
        const char* key;
    } cases[] = {{-200, "Deer"}, {200, "Wolf"}};
    for (const Case& c : cases) {
        // Without this reset the second case would count on from the first and see 8 instead of 4.
        inits = spawns = 0;
        LoadPopulation({c.x, 0, 0});
        Ticks(1);
        EXPECT_EQ(Out().size(), 1u) << "one per tick, the first after respawn_cd";
        // Seven ticks in all could bring out seven creatures at one per tick, so a count of 4
        // shows the cap at work and not a lack of time.
        Ticks(6);
        ASSERT_EQ(Out().size(), 4u) << "the cap is max_objects + 1";
        for (NPCBehaviour* npc : Out()) {
            EXPECT_EQ(KeyOf(*npc), c.key);
            glm::vec3 p = npc->transform().position();
            // The ring is measured on the ground plane, so the height is left out. Its inner edge
            // is excluded and its outer edge included.
            float ring = glm::distance(glm::vec2(p.x, p.z), glm::vec2(c.x, 0));
            EXPECT_GT(ring, 20.0f);
            EXPECT_LE(ring, 40.0f);
            EXPECT_NEAR(p.y, 0, 1e-3f) << "on the ground";
            EXPECT_TRUE(npc->gameObject().activeInHierarchy());
            EXPECT_EQ(npc->hp, npc->max_hp) << "initialised";
            EXPECT_EQ(npc->state, NPCBehaviour::States::Idle);
        }
        // All four objects are new here, so both counts agree. They part once an object is reused:
        // a reuse raises OnSpawn again but not OnInit.
        EXPECT_EQ(inits, 4);
        EXPECT_EQ(spawns, 4);
    }
}

TEST_F(PopulationTest, ACapOfZeroStillLetsOneOut) {
    LoadPopulation({-200, 0, 0}, R"("max_objects": 0)");
    Ticks(5);
    EXPECT_EQ(Out().size(), 1u);
}

TEST_F(PopulationTest, NoSpotMeansNoSpawnAndNoError) {
    // Both radii are now 40, and no distance is above 40 and at most 40 at once, so the ring is
    // empty.
    LoadPopulation({-200, 0, 0}, R"("min_spawn_radius": 40)");
    Log::Capture cap;
    EXPECT_EQ(Population().Spawn(""), nullptr);
    EXPECT_EQ(Population().FindWithKey("Deer"), nullptr);
    Ticks(3);
    EXPECT_TRUE(Out().empty());
    EXPECT_EQ(cap.Count(LogLevel::Error) + cap.Count(LogLevel::Warning), 0);
}

TEST_F(PopulationTest, NothingSpawnsOnMarkedSceneryStandingOnTheRock) {
    // A roof on the rock's layer over the eastern half of the ring: the spots under it are rejected, so every
    // wolf stands on the bare rock to the west, none on the roof.
    LoadPopulation({200, 0, 0}, "",
                   R"({"name": "Barn", "layer": 23, "position": [230, 3, 0], "components": [
                        {"type": "BoxCollider", "size": [60, 1, 100]}, {"type": "NoSpawnGround"}]})");
    // The box is 60 wide around x = 230, so it covers x from 200 to 260 and z from -50 to 50,
    // while the ring ends at x = 240. If the marked roof were missing, the height check below
    // would prove nothing.
    GameObject* barn = GameObject::Find("Barn");
    ASSERT_NE(barn, nullptr);
    ASSERT_NE(barn->GetComponent<NoSpawnGround>(), nullptr);
    Ticks(8);
    ASSERT_EQ(Out().size(), 4u);
    for (NPCBehaviour* npc : Out()) {
        glm::vec3 p = npc->transform().position();
        EXPECT_NEAR(p.y, 0, 1e-3f) << "on the rock, not the roof";
        EXPECT_LT(p.x, 200.0f);
    }
}

TEST_F(PopulationTest, FarCreaturesGoBackToThePoolAllInOneTickExceptTheKeptOnes) {
    LoadPopulation({-200, 0, 0});
    Ticks(4);
    ASSERT_EQ(Out().size(), 4u);
    std::vector<NPCBehaviour*> first = Out();
    // One creature is marked to be kept and another killed, so that the same tick has to deal with
    // a kept, a dead and two ordinary creatures.
    first[1]->dontDestroy = true;
    first[0]->TakeDamage(1000);
    // 150 units away: every creature is beyond the 100-unit radius.
    Place(Player(), {-350, 0, 0});
    // A creature on the near edge of the old ring is still 150 - 40 = 110 units away, and 110
    // squared is 12100, above destroy_radius_sqr. Returning comes before spawning within the tick,
    // which gives 4 - 3 + 1 = 2.
    Ticks(1);
    std::vector<NPCBehaviour*> now = Out();
    ASSERT_EQ(now.size(), 2u) << "three recycled (the dead one too), the kept one stays, one new";
    EXPECT_EQ(now[0], first[1]);
    EXPECT_TRUE(first[1]->gameObject().activeInHierarchy());
    // The new one is the first free object of its key: the recycled corpse, alive again near the player.
    EXPECT_EQ(now[1], first[0]);
    EXPECT_EQ(now[1]->hp, now[1]->max_hp);
    // This distance includes the height, so the limit is the ring's 40 with one unit to spare.
    EXPECT_LT(glm::distance(now[1]->transform().position(), glm::vec3(-350, 0, 0)), 41.0f);
    for (size_t i : {2u, 3u}) EXPECT_FALSE(first[i]->gameObject().activeInHierarchy()) << i;
    EXPECT_FALSE(first[3]->Dead()) << "recycled alive";

    // The kept one counts toward the cap wherever it is.
    Ticks(6);
    // Two were out before these six ticks, so two spawns fill the cap and the rest add nothing. If
    // the kept one did not count, there would be five.
    EXPECT_EQ(Out().size(), 4u);
    EXPECT_TRUE(first[1]->gameObject().activeInHierarchy());
}

TEST_F(PopulationTest, AReusedObjectKeepsItsNodeAndIsWiredOnce) {
    LoadPopulation({-200, 0, 0}, R"("max_objects": 0)");
    Ticks(1);
    ASSERT_EQ(Out().size(), 1u);
    NPCBehaviour* npc = Out()[0];
    Place(Player(), {-350, 0, 0});
    // This single tick takes the deer back as too far away and hands it out again near the player.
    // The return has to come first, because the cap leaves room for one creature only.
    Ticks(1);
    ASSERT_EQ(Out().size(), 1u);
    EXPECT_EQ(Out()[0], npc) << "the pool hands the same object out again";
    EXPECT_EQ(Population().all_inited_npc.size(), 1u);
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(spawns, 2);
    npc->TakeDamage(1000);
    EXPECT_EQ(deaths, 1) << "one relay per death, however often the object was reused";
}

// The population readies its handlers on the creatures resting in the pool when it starts, but a creature
// counts as known, and has its death relayed by the population, only from its first spawn by it.
TEST_F(PopulationTest, ACreatureRestingInThePoolIsKnownAndRelayedOnlyOnceSpawned) {
    LoadPopulation({-200, 0, 0}, R"("max_objects": 0)");
    EXPECT_TRUE(Population().all_inited_npc.empty());
    EXPECT_TRUE(Population().GetNPCWithNeededKey("Deer").empty());
    GameObject* taken = MonoPull::Instance->Pop("Deer");
    ASSERT_NE(taken, nullptr);
    NPCBehaviour* npc = taken->GetComponent<NPCBehaviour>();
    // The deer came straight from the pool and not through a spawn, so the test readies it by hand
    // before hurting it.
    npc->Init();
    npc->TakeDamage(1000);
    EXPECT_EQ(deaths, 0) << "not the population's: someone else took it out of the pool";
    // The deer goes back dead. The spawn in the next tick readies it again, which is why the
    // second TakeDamage can raise a fresh death.
    MonoPull::Instance->Return(taken, "Deer");
    Ticks(1);
    ASSERT_EQ(Out().size(), 1u);
    EXPECT_EQ(Out()[0], npc) << "the pool hands the same deer out";
    EXPECT_EQ(Population().all_inited_npc.size(), 1u);
    EXPECT_EQ(inits, 1);
    npc->TakeDamage(1000);
    EXPECT_EQ(deaths, 1);
}

// Once an object has been out of the pool at both spots (and the lists that serve it have grown to their
// size), handing it out again and taking it back takes no heap.
TEST_F(PopulationTest, AReusedObjectGoesOutAndBackWithoutTheHeap) {
    LoadPopulation({-200, 0, 0}, R"("max_objects": 0)");
    Ticks(1);
    ASSERT_EQ(Out().size(), 1u);
    NPCBehaviour* npc = Out()[0];
    size_t allocations = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        {
            // The counter lives in its own block and is read before Out() is called, because
            // building that list can use the heap too. Even rounds go to -350 and odd ones back to
            // -200; rounds 0 to 3 only warm up and are not added.
            AllocationCounter counter;
            Place(Player(), {round % 2 ? -200.0f : -350.0f, 0, 0});
            Ticks(1);
            if (round >= 4) allocations += counter.count();
        }
        ASSERT_EQ(Out().size(), 1u);
        EXPECT_EQ(Out()[0], npc);
    }
    EXPECT_EQ(allocations, 0u);
}

TEST_F(PopulationTest, AKillIsPaidAndItsCorpseLeavesAfterItsTimer) {
    LoadPopulation({-200, 0, 0}, R"("max_objects": 0)");
    Ticks(1);
    ASSERT_EQ(Out().size(), 1u);
    NPCBehaviour& npc = *Out()[0];
    int gold = StaticData::GoldCurrent;
    // Called to drop the sounds started so far, so that the list read after the kill holds only
    // what followed it.
    Started();
    npc.TakeDamage(1000);
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(npc.enable_to_eat);
    EXPECT_EQ(StaticData::GoldCurrent, gold + 25) << "the kill reward is credited";
    std::vector<std::string> sounds = Started();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "event"), sounds.end());
    // The two waits bracket the 5 second timer: at 4.9 s the corpse must still lie there, at 5.1 s
    // it must be gone.
    world->RunSeconds(4.9);
    EXPECT_TRUE(npc.gameObject().activeInHierarchy());
    world->RunSeconds(0.2);
    EXPECT_FALSE(npc.gameObject().activeInHierarchy()) << "dead_timer 5: back to the pool";
    EXPECT_TRUE(std::find(Out().begin(), Out().end(), &npc) == Out().end());
}

TEST_F(PopulationTest, AnEatenCorpseGoesBackAtOnceAndNeverRaisesOnDestroy) {
    LoadPopulation({-200, 0, 0}, R"("max_objects": 0)");
    Ticks(1);
    NPCBehaviour& npc = *Out()[0];
    int removals = 0;
    Subscription removed = npc.OnDestroy.Subscribe([&](NPCBehaviour&) { ++removals; });
    npc.TakeDamage(1000);
    npc.Eated();
    EXPECT_EQ(eaten, 1);
    EXPECT_FALSE(npc.gameObject().activeInHierarchy());
    EXPECT_TRUE(Out().empty());
    // Six seconds outlast the 5 second corpse timer, so a removal that was merely delayed would
    // show up here.
    world->RunSeconds(6);
    EXPECT_EQ(removals, 0);
}

TEST_F(PopulationTest, FindWithKeyTakesTheNearestLivingOneEvenFromThePool) {
    // The long respawn_cd keeps the population's own ticks from adding creatures, so only the
    // calls below spawn any.
    LoadPopulation({-200, 0, 0}, R"("max_objects": 0, "respawn_cd": 1000)");
    BotController& population = Population();
    // No wolf yet: one is spawned, on ground whose set does not list wolves.
    NPCBehaviour* wolf = population.FindWithKey("Wolf");
    ASSERT_NE(wolf, nullptr);
    EXPECT_EQ(KeyOf(*wolf), "Wolf");
    EXPECT_LT(wolf->transform().position().x, 0.0f) << "on the meadow";

    // Direct calls are not held back by the cap: with max_objects at 0 the wolf and both deer are
    // out together.
    NPCBehaviour* a = population.Spawn("Deer");
    NPCBehaviour* b = population.Spawn("Deer");
    ASSERT_TRUE(a && b);
    Place(*a, {-200, 0, 30});
    Place(*b, {-200, 0, -30});
    EXPECT_EQ(population.FindWithKey("Deer"), a) << "a tie goes to the one spawned first";
    // Now b is 25 units from the player and a still 30, so the nearest changes without any spawn
    // or tick between the two lookups.
    Place(*b, {-200, 0, -25});
    EXPECT_EQ(population.FindWithKey("Deer"), b);
    EXPECT_TRUE(population.isMinDistanceWithPlayer(*b, "Deer"));
    EXPECT_FALSE(population.isMinDistanceWithPlayer(*a, "Deer"));

    // Back in the pool but alive, and still the nearest: it is found where it was left.
    population.ReturnInPull(*population.all_inited_npc[2]);
    // Nodes stay in the order of first spawn: the wolf is 0, a is 1 and b is 2, so b is the one
    // just returned.
    EXPECT_FALSE(b->gameObject().activeInHierarchy());
    EXPECT_EQ(population.FindWithKey("Deer"), b);
    b->hp = 0;
    EXPECT_EQ(population.GetNPCWithNeededKey("Deer"), std::vector<NPCBehaviour*>{a})
        << "the dead are not candidates";
}

TEST_F(PopulationTest, ClearReturnsEverythingOut) {
    LoadPopulation({-200, 0, 0});
    Ticks(3);
    std::vector<NPCBehaviour*> out = Out();
    ASSERT_EQ(out.size(), 3u);
    Population().Clear();
    EXPECT_TRUE(Out().empty());
    for (NPCBehaviour* npc : out) EXPECT_FALSE(npc->gameObject().activeInHierarchy());
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

TEST_F(PopulationTest, TheDumpListsSpawnedAndPlacedCreaturesAndThePopulation) {
    LoadPopulation({-200, 0, 0}, R"("max_objects": 1)",
                   Creature("fox", "Fox", {-200, 0, 5}, R"("task_keys": ["MissionFox"], "npc_type": "Fox")"));
    Npc("Fox").Init();
    Ticks(2);
    ASSERT_EQ(Out().size(), 2u);
    Out()[0]->TakeDamage(1000);
    Json dump;
    GameAutomation().dumps.WriteAll(dump);
    // The placed fox is not the population's, so it is missing from both numbers here, yet it
    // takes a row of its own in the creature list below.
    EXPECT_EQ(dump["population"], Json({{"spawned", 2}, {"known", 2}}));
    ASSERT_EQ(dump["npcs"].size(), 3u);
    const Json& placed = dump["npcs"][0];
    EXPECT_EQ(placed["name"], "Fox");
    EXPECT_EQ(placed["key"], "MissionFox") << "a placed creature goes by its mission key";
    EXPECT_EQ(placed["type"], "Fox");
    EXPECT_EQ(placed["hp"], 30);
    const Json& first = dump["npcs"][1];
    EXPECT_EQ(first["name"], "Deer");
    EXPECT_EQ(first["key"], "Deer");
    // The type is a separate value from the key. The deer template is given no npc_type of its own
    // and shows this one, while the fox sets its own.
    EXPECT_EQ(first["type"], "Wolf");
    // Death leaves the state as it was, so a reader of the dump has to look at the dead flag.
    EXPECT_EQ(first["state"], "Idle");
    // Health stops at zero: 30 less 1000 is not reported as -970.
    EXPECT_EQ(first["hp"], 0);
    EXPECT_EQ(first["max_hp"], 30);
    EXPECT_EQ(first["active"], true);
    EXPECT_EQ(first["dead"], true);
    EXPECT_EQ(first["edible"], true);
    EXPECT_EQ(first["position"].size(), 3u);
    EXPECT_EQ(dump["npcs"][2]["dead"], false);
}

}  // namespace
}  // namespace vantrel
