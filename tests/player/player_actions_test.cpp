/*
 * Checks what the vantrel does with things in reach: eating and drinking, the lists of near
 * objects and enemies, tail attacks, fireballs and the absence of a used barrel. A typical test
 * spawns an object ahead, runs a few frames so that the searchers' trigger contacts fill the
 * lists, then acts through a HUD click or a direct call. Results are read back from the needs, the
 * lists, the eat button, the floating texts and the started sounds. The frames between spawning
 * and acting matter, because the searchers find an object through physics and not at the moment it
 * is created.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/InGamePopup.h"
#include "core/MonoPull.h"
#include "core/StaticData.h"
#include "creatures/BotController.h"
#include "creatures/Fireball.h"
#include "creatures/NPCBehaviour.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/EventSystem.h"
#include "player/FoodRespawn.h"
#include "player/water_barrel.h"
#include "tests/platform/AllocationCounter.h"
#include "tests/player/PlayerFixture.h"

namespace vantrel {
namespace {

using Names = std::vector<std::string>;

class PlayerActions : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        LoadLevel();
    }
    // The names are copied out of the list, so a result can still be compared after the objects
    // behind it are destroyed.
    Names Near() { return ListNames(Player().NearObjects()); }
    Names EnemyList() { return ListNames(Player().Enemies()); }
    bool EatShown() { return EatButton().activeSelf(); }
    // Floating texts on show now.
    static int PopupsShown() {
        // Needs the level loaded, since the object found is used without a check. The tests
        // compare two readings, so texts from earlier cases do not disturb the result.
        return int(GameObject::Find("MonoPull")->GetComponentsInChildren<InGamePopup>().size());
    }
};

// Runs the same meal through the four food types. FoodSingle alone is used up, which also brings
// the popup and fires OnEat; WaterEndless alone leaves the button up for another press.
// WaterSingle stays in the list like the endless kinds, yet its button goes.
TEST_F(PlayerActions, EachKindOfFoodIsEatenOrDrunkAsItsTypeSays) {
    struct Case {
        FoodType type;
        const char* sprite;
        bool button_after;
        bool consumed;
        std::vector<std::string> sounds;
    };
    const std::vector<StatValuePair> meal{
        {StatType::hunger, 30}, {StatType::health, 15}, {StatType::water, 5}};
    for (const Case& c : {Case{FoodType::FoodSingle, "eat", false, true, {}},
                          Case{FoodType::FoodEndless, "eat", false, false, {}},
                          Case{FoodType::WaterSingle, "drink", false, false, {"vantrel_drink"}},
                          Case{FoodType::WaterEndless, "drink", true, false, {"vantrel_drink"}}}) {
        SCOPED_TRACE(int(c.type));
        Player().Stats()[StatType::hunger] = 50;
        Player().Stats()[StatType::health] = 50;
        // Starts close to the top so that the gain overshoots: 97 + 5 would be 102 and must stop
        // at 100, while hunger goes from 50 to 80 and health from 50 to 65.
        Player().Stats()[StatType::water] = 97;
        Food& food = SpawnFood("snack", c.type, meal);
        int eaten = 0;
        // The subscription has to live until the click is checked; it ends with this pass of the
        // loop, before the next food is spawned.
        Subscription sub = food.OnEat.Subscribe([&](Food&) { ++eaten; });
        world->RunFrames(3);
        ASSERT_EQ(Near(), Names{"snack"});
        ASSERT_TRUE(EatShown());
        EXPECT_EQ(EatSprite(), c.sprite);
        const int popups = PopupsShown();
        // Called to drop the sounds recorded so far. Without this the second drinking case would
        // also see the sound of the first.
        Started();

        ASSERT_TRUE(EventSystem::Click(EatButton()));
        EXPECT_EQ(Stat(StatType::hunger), 80);
        EXPECT_EQ(Stat(StatType::health), 65);
        EXPECT_EQ(Stat(StatType::water), 100) << "clamped at the maximum";
        EXPECT_EQ(EatShown(), c.button_after);
        EXPECT_EQ(Started(), c.sounds);
        EXPECT_TRUE(Player().anim->GetBool("Event"));
        EXPECT_EQ(eaten, c.consumed ? 1 : 0);
        EXPECT_EQ(PopupsShown() - popups, c.consumed ? 1 : 0);
        EXPECT_EQ(Near(), c.consumed ? Names{} : Names{"snack"});

        // Clears the reach for the next case, which expects to find one snack and no other. It
        // also shows that a food which was not used up still leaves the list and the button when
        // it is destroyed.
        Destroy(&food.gameObject());
        world->RunFrames(2);
        EXPECT_TRUE(Near().empty());
        EXPECT_FALSE(EatShown());
    }
}

// Health is given twice, 3 and then 4, to pin down how the text treats a repeated need: it shows
// the later entry, not the sum of 7.
TEST_F(PlayerActions, TheMealPopupSaysWhatItGave) {
    Food& food = SpawnFood("pie", FoodType::FoodSingle,
                           {{StatType::health, 3}, {StatType::hunger, 7}, {StatType::health, 4}});
    world->RunFrames(3);
    Player().Eat();
    TextMesh* shown = nullptr;
    // Ready-made texts sit under the same parent while inactive, so the one on show is picked by
    // its active flag.
    for (InGamePopup* p : GameObject::Find("MonoPull")->GetComponentsInChildren<InGamePopup>())
        if (p->gameObject().activeSelf()) shown = p->text.get();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, "Health +4 \n Food +7") << "the last entry of a need counts";
    EXPECT_NEAR(shown->transform().position().y, food.transform().position().y + 3, 0.1f);
    // This food has no FoodRespawn to take it away, so its object stays active in the world. Being
    // eaten must be enough to drop it from the list, or the same pie could be eaten again.
    EXPECT_EQ(Near(), Names{}) << "eaten, though nothing took it out of the world";
    EXPECT_TRUE(food.gameObject().activeSelf());
}

TEST_F(PlayerActions, AnEatenAppleIsGoneUntilItGrowsBackAndThenIsOfferedAgain) {
    Food& apple = SpawnFood("apple", FoodType::FoodSingle, {{StatType::hunger, 10}});
    // The mesh and the collider are what the regrowing switches off and on, so the test gives the
    // apple a mesh to watch.
    MeshRenderer& mesh = apple.gameObject().AddComponent<MeshRenderer>();
    FoodRespawn& regrow = apple.gameObject().AddComponent<FoodRespawn>();
    regrow.respawn_time = 5;
    world->RunFrames(3);
    ASSERT_TRUE(EatShown());
    ASSERT_TRUE(EventSystem::Click(EatButton()));
    world->RunFrames(2);
    EXPECT_FALSE(regrow.Present());
    EXPECT_FALSE(mesh.enabled()) << "out of sight";
    EXPECT_FALSE(apple.GetComponent<Collider>()->enabled()) << "and out of reach";
    EXPECT_TRUE(Near().empty());
    EXPECT_FALSE(EatShown());
    // With respawn_time at 5, this stops a little after 4 s, still away; the next 1.5 s lead past
    // the 5 s mark.
    world->RunSeconds(4);
    EXPECT_FALSE(regrow.Present());
    world->RunSeconds(1.5);
    EXPECT_TRUE(regrow.Present());
    EXPECT_TRUE(mesh.enabled());
    // Nothing moved in the meantime, so the returning collider itself has to count as a new entry
    // into the searcher's volume.
    EXPECT_EQ(Near(), Names{"apple"}) << "back where it was";
    EXPECT_TRUE(EatShown());
}

// The bush never leaves the list when eaten, so being listed does not bring the button back. That
// takes a fresh entry into the volume, made here by moving the bush 10 units off and back.
TEST_F(PlayerActions, EndlessFoodHidesTheButtonUntilItIsReachedAgain) {
    Food& food = SpawnFood("bush", FoodType::FoodEndless, {{StatType::hunger, 1}});
    world->RunFrames(3);
    Player().Eat();
    EXPECT_FALSE(EatShown());
    EXPECT_EQ(Near(), Names{"bush"});
    // Walk away backwards and come back.
    food.transform().SetPosition(food.transform().position() + glm::vec3(0, 0, 10));
    world->RunFrames(3);
    EXPECT_TRUE(Near().empty());
    food.transform().SetPosition(food.transform().position() - glm::vec3(0, 0, 10));
    world->RunFrames(3);
    EXPECT_TRUE(EatShown());
}

TEST_F(PlayerActions, TwoFoodsInReachTheFirstIsEatenAndTheButtonOffersTheNext) {
    SpawnFood("apple", FoodType::FoodSingle, {{StatType::hunger, 5}}, 1.0f);
    // Frames run between the two spawns so that the apple is listed first; the order of the list
    // decides which food is eaten first.
    world->RunFrames(3);
    SpawnFood("pond", FoodType::WaterSingle, {{StatType::water, 5}}, 2.0f);
    world->RunFrames(3);
    ASSERT_EQ(Near(), (Names{"apple", "pond"}));
    Player().Eat();
    EXPECT_EQ(Near(), Names{"pond"});
    EXPECT_TRUE(EatShown());
    EXPECT_EQ(EatSprite(), "drink") << "the picture of what the next press takes";
    // Drinking from a WaterSingle hides the button although the pond is not used up, so there is
    // nothing further on offer.
    Player().Eat();
    EXPECT_FALSE(EatShown());
}

// A meal in play, with a second food still in reach, takes no heap once the scene is built: the food found,
// the gains copied, the popup's two lines written into a ready-made floating text.
TEST_F(PlayerActions, AMealWithAnotherFoodInReachTakesNoHeap) {
    SpawnFood("stag", FoodType::FoodSingle, {{StatType::hunger, 12}, {StatType::health, 345}}, 1.0f);
    world->RunFrames(3);
    SpawnFood("pond", FoodType::WaterSingle, {{StatType::water, 5}}, 2.0f);
    world->RunFrames(3);
    ASSERT_EQ(Near(), (Names{"stag", "pond"}));
    // As the game does once its scene is loaded.
    world->engine().SceneBuilt(world->engine().activeScene());
    Player().Stats()[StatType::hunger] = 50;
    // Counted before the allocation counter starts, because gathering the components is not part
    // of the meal being measured.
    const int popups = PopupsShown();
    {
        // The scope holds nothing but the meal. The list and sprite checks below build strings and
        // vectors, which would spoil the count if they stood inside.
        AllocationCounter counter;
        Player().Eat();
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_EQ(Stat(StatType::hunger), 62);
    EXPECT_EQ(PopupsShown(), popups + 1);
    EXPECT_EQ(Near(), Names{"pond"});
    EXPECT_EQ(EatSprite(), "drink") << "the next food is still offered";
}

// A food with enable_to_eat off is listed but passed over. With the locked one first and the berry
// second, Eat must skip ahead: hunger goes from 50 to 51, where eating the locked food would give
// 90.
TEST_F(PlayerActions, FoodThatMayNotBeEatenIsNeitherOfferedNorEaten) {
    Food& locked = SpawnFood("locked", FoodType::FoodSingle, {{StatType::hunger, 40}}, 1.0f);
    locked.enable_to_eat = false;
    world->RunFrames(3);
    EXPECT_EQ(Near(), Names{"locked"});
    EXPECT_FALSE(EatShown());
    SpawnFood("berry", FoodType::FoodSingle, {{StatType::hunger, 1}}, 2.0f);
    world->RunFrames(3);
    Player().Stats()[StatType::hunger] = 50;
    Player().Eat();
    EXPECT_EQ(Stat(StatType::hunger), 51);
    EXPECT_EQ(Near(), Names{"locked"});
    EXPECT_FALSE(EatShown());
    Player().Eat();
    EXPECT_EQ(Stat(StatType::hunger), 51) << "nothing eatable left";
}

// Takes a listed food away in five ways. It is tagged Enemy so that it sits in both lists at once,
// and both must be empty two frames later.
TEST_F(PlayerActions, FoodLeavingTheWorldInsideTheVolumeLeavesNoStaleEntry) {
    struct Case {
        const char* name;
        void (*remove)(GameObject&);
        // Without a trigger exit nothing tells the button; the lists still drop the entry.
        bool exit_reported;
    };
    for (const Case& c :
         {Case{"deactivated", [](GameObject& go) { go.SetActive(false); }, true},
          Case{"destroyed", [](GameObject& go) { Destroy(&go); }, true},
          Case{"destroyed at once", [](GameObject& go) { DestroyImmediate(&go); }, true},
          Case{"collider off", [](GameObject& go) { go.GetComponent<Collider>()->SetEnabled(false); }, true},
          Case{"food component gone", [](GameObject& go) { DestroyImmediate(go.GetComponent<Food>()); },
               false}}) {
        SCOPED_TRACE(c.name);
        Food& food = SpawnFood("corpse", FoodType::FoodSingle, {{StatType::hunger, 1}}, 1.5f, "Enemy");
        // Destroying the object empties this reference, which is how the end of the loop knows
        // whether something is left to clean up.
        Ref<GameObject> obj = &food.gameObject();
        world->RunFrames(3);
        ASSERT_EQ(Near(), Names{"corpse"});
        ASSERT_EQ(EnemyList(), Names{"corpse"});
        c.remove(*obj);
        world->RunFrames(2);
        EXPECT_TRUE(Near().empty());
        EXPECT_TRUE(EnemyList().empty());
        if (c.exit_reported) {
            EXPECT_FALSE(EatShown());
        }
        // Lowered so that a wrongly eaten corpse would show as 51; at a full 100 the clamp would
        // hide it.
        Player().Stats()[StatType::hunger] = 50;
        Player().Eat();
        EXPECT_EQ(Stat(StatType::hunger), 50) << "nothing gone is eaten";
        if (obj) DestroyImmediate(obj.get());
        world->RunFrames(2);
    }
}

// The searcher counts overlapping colliders per object. It reports the object on the first one in
// and the last one out, so a creature with two colliders is listed once and does not drop out
// while one of them is still inside.
TEST_F(PlayerActions, ACreatureStaysListedUntilTheLastOfItsCollidersLeaves) {
    // A creature as the templates make them: a small solid body and a wide interaction sphere on one object.
    GameObject& go = GameObject::Create("wolf");
    go.SetTag("Enemy");
    // Kinematic, so gravity and contacts do not move the wolf from where the test puts it.
    go.AddComponent<Rigidbody>().SetIsKinematic(true);
    go.AddComponent<SphereCollider>().SetRadius(0.4f);
    auto& sphere = go.AddComponent<SphereCollider>();
    sphere.SetRadius(1.8f);
    sphere.SetIsTrigger(true);
    go.AddComponent<Food>().obj_interractable_type = InterractableType::Enemy;
    Ref<GameObject> wolf = &go;
    // Two frames after each move let physics report the overlaps that changed.
    auto place = [&](float z) {
        wolf->transform().SetPosition({0, 0.5f, z});
        world->RunFrames(2);
    };
    const Names in{"wolf"};

    struct Case {
        const char* name;
        InterractableSercher* searcher;
        const InterractableList& (PlayerController::*list)();
        // Where both colliders, only the sphere, or neither overlap the searcher's volume.
        float both, sphere_only, out;
    };
    // The middle distances fall between the two radii. At z 4.1 the sphere of 1.8 comes as near as
    // 2.3 and the body of 0.4 as near as 3.7; at 22.7 these are 20.9 and 22.3. The searcher's
    // volume has to end between each pair, so resizing a volume or a radius means choosing new
    // distances.
    for (const Case& c :
         {Case{"near", Player().inter_serch.get(), &PlayerController::NearObjects, 2, 4.1f, 7},
          Case{"enemy", Player().enemy_inter_serch.get(), &PlayerController::Enemies, 10, 22.7f, 25}}) {
        SCOPED_TRACE(c.name);
        auto listed = [&] { return ListNames((Player().*c.list)()); };
        // Starts outside, before the counters are attached, so a position left by the previous
        // case adds no exit to the counts.
        place(c.out);
        ASSERT_TRUE(listed().empty());
        int enters = 0, exits = 0;
        Subscription on_enter = c.searcher->OnObjectEnter.Subscribe([&](IInterractable&) { ++enters; });
        Subscription on_exit = c.searcher->OnObjectExit.Subscribe([&](IInterractable&) { ++exits; });
        place(c.both);
        EXPECT_EQ(listed(), in);
        EXPECT_EQ(c.searcher->Overlaps(*wolf), 2);
        place(c.sphere_only);
        EXPECT_EQ(listed(), in) << "the body left, the sphere is still inside";
        EXPECT_EQ(c.searcher->Overlaps(*wolf), 1);
        place(c.out);
        EXPECT_TRUE(listed().empty());
        EXPECT_EQ(enters, 1);
        EXPECT_EQ(exits, 1);

        // Deactivated, it leaves at once; back, it is listed again, once.
        place(c.both);
        // No frame is run before the check: the list must be right as soon as the object is
        // switched off, not after the next physics step.
        wolf->SetActive(false);
        EXPECT_TRUE(listed().empty());
        wolf->SetActive(true);
        world->RunFrames(2);
        EXPECT_EQ(listed(), in);
        EXPECT_EQ(c.searcher->Overlaps(*wolf), 2);

        // The vantrel switched off and on counts what it finds afresh, so the creature still leaves.
        Player().gameObject().SetActive(false);
        EXPECT_TRUE(listed().empty());
        // Counts kept across the switch would reach 4 here, and the wolf would then stay listed
        // after both its colliders had left.
        Player().gameObject().SetActive(true);
        world->RunFrames(2);
        EXPECT_EQ(c.searcher->Overlaps(*wolf), 2);
        place(c.out);
        EXPECT_TRUE(listed().empty());
        // One entry from the first approach, one from the second, one after the wolf is switched
        // back on and one after the vantrel is. Each is matched by an exit, so there are four of
        // both.
        EXPECT_EQ(enters, 4);
        EXPECT_EQ(exits, 4);
    }

    // A creature whose tag changes while inside still leaves the enemy list.
    place(10);
    ASSERT_EQ(EnemyList(), in);
    // The tag decides who enters the enemy list, but the exit must not ask for it again, or a
    // retagged creature would stay listed for good.
    wolf->SetTag("Untagged");
    place(25);
    EXPECT_TRUE(EnemyList().empty());
    wolf->SetTag("Enemy");

    // Destroyed inside, it leaves at once.
    place(2);
    ASSERT_EQ(Near(), in);
    DestroyImmediate(wolf.get());
    EXPECT_TRUE(Near().empty());
    EXPECT_TRUE(EnemyList().empty());
}

TEST_F(PlayerActions, TheEnemySearcherTakesTaggedCollidersAndAttacksPickTheLatestEnemy) {
    Log::Capture cap;
    Food& a = SpawnFood("wolfA", FoodType::FoodSingle, {}, 1.0f, "Enemy");
    // Set before any frame runs, so that the searchers already meet it as an enemy and do not
    // offer it as food.
    a.obj_interractable_type = InterractableType::Enemy;
    world->RunFrames(3);
    Food& b = SpawnFood("wolfB", FoodType::FoodSingle, {}, 1.5f, "Enemy");
    b.obj_interractable_type = InterractableType::Enemy;
    // Of the Enemy type but without the tag, and too far for the near list. It shows that the tag,
    // not the type, admits an object to the enemy list.
    Food& stray = SpawnFood("stray", FoodType::FoodSingle, {}, 8.0f);
    stray.obj_interractable_type = InterractableType::Enemy;
    world->RunFrames(3);
    EXPECT_EQ(Near(), (Names{"wolfA", "wolfB"}));
    EXPECT_EQ(EnemyList(), (Names{"wolfA", "wolfB"})) << "an untagged collider is not an enemy";
    EXPECT_FALSE(EatShown()) << "enemies are not food";
    EXPECT_TRUE(cap.Contains("+wolfA Current list: 0"));
    EXPECT_TRUE(cap.Contains("+wolfB Current list: 1"));
    EXPECT_EQ(Player().TailTarget(), &b);
    EXPECT_EQ(Player().FireballTarget(), &b);

    DestroyImmediate(&b.gameObject());
    world->RunFrames(2);
    // The number in these lines is the size before the change: 0 and 1 when the wolves came in, 2
    // when one of them leaves.
    EXPECT_TRUE(cap.Contains("-wolfB Current list: 2"));
    EXPECT_EQ(Player().TailTarget(), &a);
    EXPECT_EQ(Player().FireballTarget(), &a);

    // A creature that entered alive and lies dead now is food on its way out.
    a.obj_interractable_type = InterractableType::Food;
    // Called directly to put the corpse on offer, in place of a reported death. The destruction
    // below must then take the offer back, although the creature came in as an enemy.
    Player().EatableFound(a);
    EXPECT_TRUE(EatShown());
    DestroyImmediate(&a.gameObject());
    world->RunFrames(2);
    EXPECT_FALSE(EatShown());
    EXPECT_EQ(Player().TailTarget(), nullptr);
}

TEST_F(PlayerActions, ATailAttackWithNothingInReachStillCostsEnergyAndPlays) {
    Started();
    ASSERT_TRUE(EventSystem::Click(*GameObject::Find("Attack")));
    EXPECT_EQ(Stat(StatType::energy), 98);
    EXPECT_TRUE(Player().anim->GetBool("AttackTail"));
    EXPECT_EQ(Started(), Names{"vantrel_attack"});
    EXPECT_FALSE(Player().attack_button->button->interactable) << "the button cools down for attack_cd";
    EXPECT_FLOAT_EQ(Player().attack_button->CooldownLength(), 0.8f);
    // Slightly longer than the cooldown of 0.8 s, so the button is back whatever frame the
    // cooldown ends on.
    world->RunSeconds(0.9);
    EXPECT_TRUE(Player().attack_button->button->interactable);
}

TEST_F(PlayerActions, BitesDealDoubleDamageOneTimeInFiveFromLevelTwentyOne) {
    struct Case {
        int level;
        double min_share, max_share;
    };
    // Level 20 allows no double bite at all. From 21 on, one in five of 2000 bites means about
    // 400, and the bounds accept 300 to 500.
    for (const Case& c : {Case{20, 0, 0}, Case{21, 0.15, 0.25}, Case{30, 0.15, 0.25}}) {
        SCOPED_TRACE(c.level);
        StaticData::PlayerLevel = c.level;
        // A fixed seed makes the shares the same on each run, so the bounds cannot fail by chance.
        Random::InitState(7);
        int doubled = 0;
        const int bites = 2000;
        for (int i = 0; i < bites; ++i) {
            int d = Player().TailDamage();
            ASSERT_TRUE(d == 10 || d == 20) << d;
            doubled += d == 20;
        }
        EXPECT_GE(doubled, c.min_share * bites);
        EXPECT_LE(doubled, c.max_share * bites);
    }
}

TEST_F(PlayerActions, ABiteHurtsTheLatestEnemyAndTellsWhoWasBitten) {
    Transform& t = PlayerTransform();
    // Two units ahead and turned round to face the vantrel, which puts it within reach of the tail
    // without any walking.
    GameObject* wolf = Instantiate(Asset<Prefab>(Prefab::LoadAsset("Wolf")),
                                   t.position() + t.forward() * 2.0f, Euler(0, 180, 0));
    ASSERT_NE(wolf, nullptr);
    NPCBehaviour& npc = *wolf->GetComponent<NPCBehaviour>();
    npc.Init();
    world->RunFrames(3);
    ASSERT_EQ(Player().TailTarget(), &npc);
    std::vector<NPCBehaviour*> bitten;
    Subscription sub = Player().OnAttackEnemy.Subscribe([&](NPCBehaviour& n) { bitten.push_back(&n); });
    const int hp = npc.HP();
    Player().AttackTail();
    // The plain bite of 10. This counts on a level below 21, where no bite is doubled.
    EXPECT_EQ(npc.HP(), hp - 10);
    EXPECT_EQ(bitten, std::vector<NPCBehaviour*>{&npc});
}

TEST_F(PlayerActions, ACorpseInReachIsOfferedWhenThePopulationReportsTheDeath) {
    Transform& t = PlayerTransform();
    GameObject* wolf = Instantiate(Asset<Prefab>(Prefab::LoadAsset("Wolf")),
                                   t.position() + t.forward() * 2.0f, Euler(0, 180, 0));
    NPCBehaviour& npc = *wolf->GetComponent<NPCBehaviour>();
    npc.Init();
    world->RunFrames(3);
    while (!npc.Dead()) Player().AttackTail();
    // Dying alone changes neither the enemy list nor the button. The offer waits for the OnDeath
    // event, raised by hand below.
    EXPECT_EQ(Player().Enemies().size(), 1u);
    EXPECT_FALSE(EatShown()) << "offered once the population says so";
    BotController::Instance->OnDeath.Invoke(npc);
    EXPECT_TRUE(EatShown());
    EXPECT_EQ(EatSprite(), "eat");

    Player().Stats()[StatType::hunger] = 50;
    const int popups = PopupsShown();
    Player().Eat();
    EXPECT_EQ(Stat(StatType::hunger), 80);
    EXPECT_EQ(PopupsShown(), popups + 1);
    EXPECT_TRUE(Near().empty());
    // Eating the corpse must clear it from both lists, or later attacks would still pick it as the
    // latest enemy.
    EXPECT_TRUE(EnemyList().empty());
    EXPECT_FALSE(EatShown());
}

// A cast without an enemy uses the vantrel's own damage of 15 and flies along its facing; with one
// it takes the enemy as target and keeps the template's 20.
TEST_F(PlayerActions, FireballsFlyAtTheLatestEnemyOrStraightAhead) {
    Log::Capture cap;
    Started();
    Player().InstantiateFireball();
    EXPECT_EQ(Started(), (Names{"vantrel_attack"}));
    EXPECT_EQ(Stat(StatType::energy), 100) << "a cast takes no energy";
    GameObject* ahead = GameObject::Find("Fireball");
    ASSERT_NE(ahead, nullptr);
    Fireball& straight = *ahead->GetComponent<Fireball>();
    EXPECT_EQ(straight.damage, 15) << "fireballDamage";
    EXPECT_FALSE(straight.target);
    EXPECT_EQ(straight.Caster(), &PlayerTransform());
    const float z = ahead->transform().position().z;
    world->RunSeconds(0.2);
    EXPECT_GT(ahead->transform().position().z, z + 3) << "along the vantrel's facing";

    // At 8 units the foe is beyond the near list but inside the wider enemy volume, which is the
    // one a fireball aims by.
    Food& foe = SpawnFood("foe", FoodType::FoodSingle, {}, 8.0f, "Enemy");
    foe.obj_interractable_type = InterractableType::Enemy;
    world->RunFrames(3);
    // Renamed so that the next search by name finds the second fireball and not this one.
    ahead->SetName("first");
    Player().InstantiateFireball();
    Fireball& aimed = *GameObject::Find("Fireball")->GetComponent<Fireball>();
    EXPECT_EQ(aimed.target.get(), &foe.transform());
    EXPECT_EQ(aimed.damage, 20) << "the template's own damage";
    EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0);
}

TEST_F(PlayerActions, AFireballThatEndedItsFlightIsCastAgainAsTheTemplateMadeIt) {
    Player().InstantiateFireball();
    Ref<GameObject> first = GameObject::Find("Fireball");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetComponent<Fireball>()->damage, 15) << "fireballDamage";
    // Long enough for the flight to end. The object is then switched off and kept, so the
    // reference must still hold.
    world->RunSeconds(3);
    ASSERT_TRUE(first) << "kept for the next cast";
    EXPECT_FALSE(first->activeSelf());

    Food& foe = SpawnFood("foe", FoodType::FoodSingle, {}, 8.0f, "Enemy");
    foe.obj_interractable_type = InterractableType::Enemy;
    world->RunFrames(3);
    Player().InstantiateFireball();
    EXPECT_EQ(GameObject::Find("Fireball"), first.get()) << "no new fireball while one is free";
    Fireball& again = *first->GetComponent<Fireball>();
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(again.target.get(), &foe.transform());
    EXPECT_EQ(again.damage, 20) << "the template's own damage, not the last straight cast's";
    // Flight time must start again from zero, or a reused fireball would end early by the time its
    // last flight took.
    EXPECT_FLOAT_EQ(again.life_time, 0);

    // A second cast while the first still flies makes another.
    Player().InstantiateFireball();
    int flying = 0;
    for (auto& root : world->engine().activeScene().roots())
        if (root->activeSelf() && root->GetComponent<Fireball>()) ++flying;
    EXPECT_EQ(flying, 2);
}

// A dash lasts less than 0.5 s. The first cast's would be over at the 0.5 s check, so a multiplier
// still at 1.6 shows that the second cast, at 0.2 s, replaced the pending end and did not stack to
// 2.56.
TEST_F(PlayerActions, AFireballCastGivesAShortDashAndRepeatedCastsRestoreTheSpeed) {
    Player().InstantiateFireball();
    EXPECT_FLOAT_EQ(Player().speed_multipler, 1.6f);
    world->RunSeconds(0.2);
    Player().InstantiateFireball();
    world->RunSeconds(0.3);
    EXPECT_FLOAT_EQ(Player().speed_multipler, 1.6f) << "the second cast started the dash over";
    world->RunSeconds(0.2);
    EXPECT_FLOAT_EQ(Player().speed_multipler, 1);

    // The dash is the commanded speed times the multiplier.
    Player().InstantiateFireball();
    Stick(0, 1);
    world->RunSeconds(0.1);
    // With the stick fully forward this is 8 * 0.02 * 1.6 = 0.256, and after the dash 0.16. The
    // tolerance of 0.01 keeps the two well apart.
    EXPECT_NEAR(Player().MotionSpeed(), 8 * 0.02f * 1.6f, 0.01f);
    world->RunSeconds(0.4);
    EXPECT_NEAR(Player().MotionSpeed(), 8 * 0.02f, 0.01f);
}

TEST_F(PlayerActions, ATemplateWithoutAFireballIsReportedOnceAndLeavesNothing) {
    Log::Capture cap;
    // A real template that lacks a Fireball component. Three casts must give one warning, and no
    // copy of it may stay in the scene.
    Player().fireball = Asset<Prefab>(Prefab::LoadAsset("InGamePopup"));
    for (int i = 0; i < 3; ++i) Player().InstantiateFireball();
    world->RunFrames(2);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
    EXPECT_EQ(GameObject::Find("InGamePopup"), nullptr);
    EXPECT_FLOAT_EQ(Player().speed_multipler, 1.6f) << "the dash still comes with the cast";
}

TEST_F(PlayerActions, AWaterBarrelGoesAwayForItsTimeAfterUse) {
    GameObject& go = GameObject::Create("barrel");
    go.SetTag("water");
    go.transform().SetPosition({0, 0.5f, 30});
    auto& mesh = go.AddComponent<MeshRenderer>();
    auto& collider = go.AddComponent<SphereCollider>();
    auto& barrel = go.AddComponent<water_barrel>();
    barrel.time = 2;
    // Use takes away the mesh, the collider and the tag together, and the return must restore all
    // three.
    barrel.Use();
    EXPECT_FALSE(barrel.enable);
    EXPECT_FALSE(mesh.enabled());
    EXPECT_FALSE(collider.enabled());
    EXPECT_EQ(go.tag(), "Untagged");
    world->RunSeconds(1.5);
    barrel.Use();
    // Now 3 s after the first use, which alone would have ended at 2 s. The second use at 1.5 s
    // moves the return to 3.5 s, and the last wait reaches 3.6 s.
    world->RunSeconds(1.5);
    EXPECT_FALSE(barrel.enable) << "a use while away starts the absence over";
    world->RunSeconds(0.6);
    EXPECT_TRUE(barrel.enable);
    EXPECT_TRUE(mesh.enabled());
    EXPECT_TRUE(collider.enabled());
    EXPECT_EQ(go.tag(), "water");
}

}  // namespace
}  // namespace vantrel
