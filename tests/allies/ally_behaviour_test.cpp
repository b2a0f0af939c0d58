// Companions in the shipped game scene: following, keeping to the player's height, joining the player's fights
// and going back to following once the fight is over; and the older ally components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "allies/AllayManager.h"
#include "allies/allyScript.h"
#include "allies/neutralToAlly.h"
#include "core/StaticData.h"
#include "creatures/NPCBehaviour.h"
#include "platform/animation/Animator.h"
#include "platform/input/Input.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/GameObject.h"
#include "player/HeightSlider.h"
#include "tests/allies/AlliesFixture.h"

namespace vantrel {
namespace {

class AllyBehaviour : public AlliesFixture {
protected:
    // To its own place by the follow point.
    float DistanceToFollowPoint(const Ally& a) const {
        const Transform& point = *player->allyTarget;
        return glm::distance(a.transform().position(), point.position() + point.rotation() * a.formation_offset);
    }
    float GroundUnder(const glm::vec3& at) const {
        RaycastHit hit;
        return Physics::Raycast(at + glm::vec3(0, 200, 0), {0, -1, 0}, 400, hit, Ally::SolidGroundMask)
                   ? hit.point.y
                   : -1000.0f;
    }
};

TEST_F(AllyBehaviour, CompanionsJoinTheFightTheyStickToTheFirstEnemyAndGoBackToFollowing) {
    Save({20, "0,1", 2, 1});
    Restart();
    std::vector<Ally*> herd = {&Entry(0), &Entry(1), Roster().Babies().at(0)};
    // They catch up first, and stand near the point behind the player.
    world->RunSeconds(0.5);
    ASSERT_TRUE(RunUntil(
        [&] {
            for (Ally* a : herd)
                if (a->out_of_range) return false;
            return true;
        },
        15));
    // Each at its own place of the formation, none in another's.
    for (size_t i = 0; i < herd.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            EXPECT_GT(glm::distance(herd[i]->transform().position(), herd[j]->transform().position()), 2.0f);
    for (Ally* a : herd) {
        EXPECT_STREQ(a->StateName(), "following");
        EXPECT_LE(DistanceToFollowPoint(*a), std::sqrt(a->follow_range_sqr) + 1.0f);
        EXPECT_FALSE(a->anim->GetBool("Agrro"));
        EXPECT_TRUE(a->anim->GetBool("InterractRange"));
    }

    // The player bites a boar: every companion turns on it at once.
    // A frame apart, so that the wolf is the later to come in reach whatever order the physics reports two
    // triggers entered in one step (it differs between machines).
    NPCBehaviour& boar = SpawnCreature("Boar", 2.5f);
    world->RunFrames(3);
    NPCBehaviour& wolf = SpawnCreature("Wolf", 4.0f);
    world->RunFrames(3);
    ASSERT_EQ(Player().TailTarget(), static_cast<IInterractable*>(&wolf)) << "the latest enemy in reach";
    Player().AttackTail();
    for (Ally* a : herd) {
        EXPECT_EQ(a->enemy.get(), &wolf);
        EXPECT_EQ(a->target.get(), &wolf.transform());
        EXPECT_TRUE(a->anim->GetBool("Agrro"));
        EXPECT_FLOAT_EQ(a->current_agrro_time, a->agrro_time);
    }
    // A bite at another NPC renews the aggression but does not turn them.
    world->RunSeconds(1);
    boar.transform().SetPosition(Player().position() + Player().transform().forward() * 1.5f);
    Physics::SyncTransforms();
    world->RunFrames(2);
    wolf.SetHP(1000);
    ASSERT_TRUE(Player().TailTarget());
    Player().AttackTail();
    for (Ally* a : herd) {
        EXPECT_EQ(a->enemy.get(), &wolf) << a->gameObject().name();
        EXPECT_FLOAT_EQ(a->current_agrro_time, a->agrro_time);
    }

    // They close in and bite on the attack clip's cue; each bite waits for the cooldown.
    Started();
    const int hp = wolf.HP();
    world->RunSeconds(4);
    EXPECT_LT(wolf.HP(), hp) << "no companion bit the wolf";
    int bites = 0;
    for (const std::string& s : Started()) bites += s == "ally_bite";
    EXPECT_GE(bites, 2);
    const int max_bites = int(4 / herd[0]->attack_cd + 1) * int(herd.size());
    EXPECT_LE(bites, max_bites) << "a bite follows another only after the cooldown";
    EXPECT_EQ((hp - wolf.HP()) % 2, 0) << "bites of 6 and 2";

    // The wolf dies: they stay on it until the fight has been quiet for agrro_time, then follow again.
    wolf.TakeDamage(wolf.HP());
    boar.gameObject().SetActive(false);
    ASSERT_TRUE(wolf.Dead());
    for (Ally* a : herd) EXPECT_STREQ(a->StateName(), "fighting");
    ASSERT_TRUE(RunUntil(
        [&] {
            for (Ally* a : herd)
                if (a->AttackingEnemy()) return false;
            return true;
        },
        herd[0]->agrro_time + 1));
    for (Ally* a : herd) {
        EXPECT_STREQ(a->StateName(), "following");
        EXPECT_EQ(a->target.get(), Player().allyTarget.get());
        EXPECT_FALSE(a->anim->GetBool("Agrro"));
    }
    ASSERT_TRUE(RunUntil(
        [&] {
            for (Ally* a : herd)
                if (DistanceToFollowPoint(*a) > std::sqrt(a->follow_range_sqr) + 1.0f) return false;
            return true;
        },
        8));
}

TEST_F(AllyBehaviour, AnNPCThatHurtsThePlayerIsFoughtToo) {
    Save({5, "4", 1, 0});
    Restart();
    Ally& companion = Entry(4);
    world->RunSeconds(1);
    NPCBehaviour& wolf = SpawnCreature("Wolf", 2.0f);
    wolf.SetState(NPCBehaviour::States::Agressive);
    ASSERT_TRUE(RunUntil([&] { return companion.AttackingEnemy(); }, 8)) << "the wolf never bit the player";
    EXPECT_EQ(companion.enemy.get(), &wolf);
}

TEST_F(AllyBehaviour, CompanionsKeepToThePlayersHeightAndNeverSinkIntoTheGround) {
    Save({15, "0,1", 2, 0});
    Restart();
    std::vector<Ally*> herd = {&Entry(0), &Entry(1)};
    // The player climbs and hovers: they climb after it.
    Player().playerHeight->SetValue(1);
    world->RunSeconds(2);
    Player().playerHeight->SetValue(0);
    const float height = Player().position().y;
    ASSERT_GT(height - GroundUnder(Player().position()), 15.0f);
    world->RunSeconds(6);
    for (Ally* a : herd) {
        SCOPED_TRACE(a->gameObject().name());
        EXPECT_NEAR(a->transform().position().y, Player().position().y, 4.0f);
        EXPECT_FALSE(a->IsGrounded());
        EXPECT_TRUE(a->anim->GetCurrentStateInfo().IsName("Fly"));
    }
    // Down to the ground and along it: they come down with it, on the ground, never under it.
    Player().playerHeight->SetValue(-1);
    world->RunSeconds(3);
    Player().playerHeight->SetValue(0);
    Input::SetAxis("Vertical", 1);
    for (int i = 0; i < 8 * 60; ++i) {
        world->RunFrame();
        for (Ally* a : herd) {
            const glm::vec3 at = a->transform().position();
            ASSERT_GE(at.y, GroundUnder(at) - 0.05f) << a->gameObject().name() << " sank at frame " << i;
        }
    }
    Input::SetAxis("Vertical", 0);
    world->RunSeconds(4);
    for (Ally* a : herd) EXPECT_LT(a->transform().position().y - GroundUnder(a->transform().position()), 1.5f);
}

TEST_F(AllyBehaviour, TheOlderComponentsDoTheirSmallJobs) {
    StartGame();
    // neutralToAlly: its trigger comes back on when found off; an ally leaving it hides the button.
    GameObject& animal = GameObject::Create("Animal");
    auto* sphere = &animal.AddComponent<SphereCollider>();
    sphere->SetIsTrigger(true);
    auto* neutral = &animal.AddComponent<neutralToAlly>();
    GameObject& button = GameObject::Create("Button");
    neutral->btnGetAlly = &button;
    sphere->SetEnabled(false);
    world->RunFrames(2);
    EXPECT_TRUE(sphere->enabled());
    GameObject& other = GameObject::Create("Other");
    auto* c = &other.AddComponent<SphereCollider>();
    other.SetTag("Untagged");
    neutral->OnTriggerExit(*c);
    EXPECT_TRUE(button.activeSelf());
    other.SetTag("ally");
    neutral->OnTriggerExit(*c);
    EXPECT_FALSE(button.activeSelf());

    // AllayManager: its routine gathers its objects at the start point after 1.3 s.
    GameObject& manager = GameObject::Create("Manager");
    auto* m = &manager.AddComponent<AllayManager>();
    GameObject& start = GameObject::Create("StartPos");
    start.transform().SetPosition({5, 6, 7});
    m->StartPos = &start.transform();
    m->allys = {Ref<GameObject>(&animal), Ref<GameObject>(&other)};
    manager.SendMessage("death");
    world->RunSeconds(1.2);
    EXPECT_NE(animal.transform().position(), glm::vec3(5, 6, 7));
    world->RunSeconds(0.2);
    EXPECT_EQ(animal.transform().position(), glm::vec3(5, 6, 7));
    EXPECT_EQ(other.transform().position(), glm::vec3(5, 6, 7));

    // allyScript: two bodies closing at 2 m/s, of 20 and 60 kg, meet with an impulse of 30 Ns.
    Collision hit;
    Rigidbody* heavy = &other.AddComponent<Rigidbody>();
    heavy->SetMass(60);
    hit.collider = c;
    hit.rigidbody = heavy;
    hit.relative_velocity = {0, 0, 2};
    hit.contact_count = 1;
    hit.contacts[0].normal = {0, 0, -1};
    const glm::vec3 impulse = allyScript::ContactImpulse(hit, 20);
    EXPECT_NEAR(impulse.z, 30.0f, 1e-4f);
    hit.relative_velocity = {0, 0, -2};
    EXPECT_EQ(allyScript::ContactImpulse(hit, 20), glm::vec3(0)) << "moving apart";
}

}  // namespace
}  // namespace vantrel
