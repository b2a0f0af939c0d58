// The shipped cast: every kind of NPC has a template whose model fits its controller, lives through a whole
// life on that controller, and has a place in the game scene; the wild vantrels placed in the world stand on
// it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/MonoPull.h"
#include "core/StaticData.h"
#include "creatures/BotController.h"
#include "creatures/Fireball.h"
#include "creatures/NPCBehaviour.h"
#include "creatures/PlacedNPC.h"
#include "creatures/Wizard.h"
#include "platform/content/SceneBuilder.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/base/Log.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneWalk.h"
#include "platform/scene/Transform.h"
#include "tests/creatures/CreaturesFixture.h"

namespace vantrel {
namespace {

// What a kind must match. `name` serves as the template's name, the object's name and the first
// task key; `sound` is just the beginning of the clip names.
struct Kind {
    const char* name;
    NPCType type;
    const char* sound;
};

// Two tests walk this table, so a kind added here needs a template of that name, clips that start
// with its sound, and a way to turn up in the game scene.
constexpr Kind Kinds[] = {
    {"Horse", NPCType::Horse, "horse"},
    {"Wolf", NPCType::Wolf, "wolf"},
    {"Fox", NPCType::Fox, "fox"},
    {"Snake", NPCType::Snake, "snake"},
    {"Boar", NPCType::Boar, "boar"},
    {"Bear", NPCType::Bear, "bear"},
    {"Vantrel", NPCType::vantrel, "wild_vantrel"},
    {"Unicorn", NPCType::Unicorn, "unicorn"},
    {"Wizard", NPCType::Wizard, "wizard"},
    {"Peasant", NPCType::Peasant, "peasant"},
};

// Poses are applied, as on the desktop, so a clip that moves a part the model lacks is reported.
class CastTest : public CreaturesFixture {
protected:
    void SetUp() override {
        CreaturesFixture::SetUp();
        Animator::SetApplyPoses(true);
    }
    // The name of the animator's current state. It is separate from npc.state, which the behaviour
    // sets, and the animation may follow a few frames later.
    static std::string State(const NPCBehaviour& npc) {
        return std::string(npc.anim->GetCurrentStateInfo().name);
    }
    // The wizard holds a prefab, so a copy is made just to read its damage. The copy is destroyed
    // at once, before a frame can run with it in the world. A missing Fireball gives 0, which then
    // fails the harm check unless the wizard is a coward.
    static int WizardFireballDamage(Wizard& wizard) {
        GameObject* ball = Instantiate(wizard.fireball);
        const Fireball* f = ball ? ball->GetComponent<Fireball>() : nullptr;
        const int damage = f ? f->damage : 0;
        if (ball) DestroyImmediate(ball);
        return damage;
    }
    // A single warning or error in the capture fails the test, and its text is printed beside the
    // kind or scene it came from.
    static void ExpectOnlyInfo(const Log::Capture& cap, const std::string& what) {
        for (const LogLine& line : cap.lines())
            EXPECT_EQ(line.level, LogLevel::Info) << what << ": " << line.text;
    }
};

// Takes one creature per kind through its checks in the order of a life: data, idle, walk, battle,
// death. LoadLevel gives each kind a world of its own, so a dead creature or a hurt player does
// not carry over to the next.
TEST_F(CastTest, EveryKindLivesAWholeLifeOnItsController) {
    for (const Kind& kind : Kinds) {
        SCOPED_TRACE(kind.name);
        // Capturing begins before the load, so complaints about the template itself count as well.
        Log::Capture cap;
        LoadLevel({-100, 0, 0}, Str(R"({"template": ")", kind.name, R"(", "position": [-100, 0, 60]})"));
        NPCBehaviour& npc = Npc(kind.name);
        EXPECT_EQ(npc.npc_type, kind.type);
        ASSERT_FALSE(npc.task_keys.empty());
        EXPECT_EQ(npc.task_keys[0], kind.name);
        EXPECT_TRUE(npc.CompareTag("Enemy"));
        for (const std::string* clip : {&npc.attack_snd, &npc.hit_snd, &npc.die_snd}) {
            // Looking backwards from position 0 can match at the very start alone, so this is a
            // prefix test: "wolf_attack" with "wolf" gives 0, and "big_wolf" would give npos.
            EXPECT_EQ(clip->rfind(kind.sound, 0), 0u) << *clip;
            EXPECT_EQ(StaticData::Audio.count(*clip), 1u) << "no clip " << *clip;
        }
        EXPECT_GT(npc.max_hp, 0);
        EXPECT_GT(npc.dash_speed, npc.walk_speed) << "it runs faster than it walks";
        // A wizard hurts through its fireball alone.
        auto* wizard = dynamic_cast<Wizard*>(&npc);
        // Used twice: to show that a kind which fights can do damage, and further down as the
        // least health a strike must cost the player.
        const int harm = wizard ? (wizard->fireball ? WizardFireballDamage(*wizard) : 0) : npc.damage;
        EXPECT_TRUE(npc.coward || harm > 0) << "only a coward may be harmless";
        ASSERT_TRUE(npc.anim && npc.anim->controller);
        // The paths are looked up from the animator's own object. An empty path names no child, so
        // there is nothing to find for it.
        for (const std::string& path : npc.anim->controller->pose_paths())
            EXPECT_TRUE(path.empty() || npc.anim->transform().Find(path)) << "the model has no " << path;

        npc.Init();
        world->RunFrames(2);
        EXPECT_EQ(State(npc), "Idle");
        // The behaviour's state changes here, while the animator needs some frames to follow,
        // hence the wait of up to a second.
        npc.SetState(NPCBehaviour::States::Walk);
        EXPECT_TRUE(RunUntil([&] { return State(npc) == "Walk"; }, 1));

        const int health = PlayerHealth();
        std::set<std::string> seen;
        // It returns false every time, so RunUntil does not stop early and serves as a recorder:
        // the state is noted before each frame and once more at the end. Two seconds at 60 frames
        // a second give 121 samples.
        auto note = [&] {
            seen.insert(State(npc));
            return false;
        };
        // The player stands just in front of its head: close enough for a strike at once.
        glm::vec3 front = npc.head->position() + npc.transform().forward() * 0.4f;
        // Just x and z come from the head. At its height the player would hang in the air; y = 0
        // is the top of the ground.
        Place(Player(), {front.x, 0, front.z});
        if (npc.coward) {
            const glm::vec3 from = npc.transform().position();
            npc.ToBattleState();
            EXPECT_EQ(npc.state, NPCBehaviour::States::Panic);
            RunUntil(note, 2);
            EXPECT_TRUE(seen.count("Run"));
            EXPECT_FALSE(seen.count("Attack")) << "a coward never strikes";
            // The measure is the straight distance from the start after two seconds, so running in
            // a circle near the spot would not pass. With a dash_speed of 5 it must end more than
            // 5 away.
            EXPECT_GT(glm::distance(npc.transform().position(), from), npc.dash_speed) << "it ran off";
        } else {
            npc.ToBattleState();
            EXPECT_EQ(npc.state, NPCBehaviour::States::Agressive);
            // One whole cooldown and 1.5 s for the strike itself; with an attack_cd of 1 that is
            // 2.5 s.
            RunUntil(note, npc.attack_cd + 1.5);
            EXPECT_TRUE(seen.count("Run"));
            EXPECT_TRUE(seen.count("Attack"));
            EXPECT_TRUE(seen.count("Recover"));
            // At most, not equal, since a second strike may land in the same time: from 100 health
            // and a harm of 7, both 93 and 86 pass.
            EXPECT_LE(PlayerHealth(), health - harm) << "the strike landed";
        }

        // The creature has taken no damage so far, so exactly max_hp is enough to kill it.
        npc.TakeDamage(npc.max_hp);
        EXPECT_TRUE(npc.Dead());
        world->RunFrames(2);
        EXPECT_EQ(State(npc), "Death");
        // The death animation goes on playing while the log is still captured, so a bad pose in
        // that clip is reported too.
        world->RunSeconds(1.5);
        ExpectOnlyInfo(cap, kind.name);
    }
}

// Kinds are gathered from two sources, the spawn sets of the population and the NPCs already in
// the scene, and then the whole table is checked against them.
TEST_F(CastTest, EveryKindHasAPlaceInTheGameAndEachGroundSpawnsItsKinds) {
    Log::Capture cap;
    ASSERT_TRUE(world->LoadScene("game"));
    world->RunFrames(2);
    BotController& population = *BotController::Instance;
    std::set<std::string> reachable;
    for (const BotSet& set : population.setOfBot) {
        // A key may be listed more than once in a set. Copying the keys into a std::set leaves
        // each once, so Wolf, Wolf, Fox count as two kinds.
        std::set<std::string> kinds(set.keys.begin(), set.keys.end());
        EXPECT_GE(kinds.size(), 2u) << "two kinds at least on every ground";
        for (const std::string& key : kinds) {
            SCOPED_TRACE(key);
            NPCBehaviour* npc = population.Spawn(key);
            ASSERT_NE(npc, nullptr);
            EXPECT_FALSE(npc->Dead());
            EXPECT_TRUE(npc->Inert() || npc->Calm());
            reachable.insert(key);
        }
    }
    // This walk also meets the creatures spawned above, which does no harm because `reachable`
    // holds each name once. An NPC without task keys is passed over, as it has no first key to
    // read.
    for (NPCBehaviour* npc : WokenComponents<NPCBehaviour>())
        if (!npc->task_keys.empty()) reachable.insert(npc->task_keys[0]);
    for (const Kind& kind : Kinds) EXPECT_TRUE(reachable.count(kind.name)) << kind.name << " never shows up";
    // Everything spawned above now lives together for a while, so trouble in its first seconds
    // reaches the captured log.
    world->RunSeconds(3);
    ExpectOnlyInfo(cap, "game");
}

TEST_F(CastTest, TheWildVantrelsStandOnTheWorldAwayFromTheStartAndTheirDeathsCount) {
    Log::Capture cap;
    ASSERT_TRUE(world->LoadScene("game"));
    world->RunFrames(3);
    const glm::vec3 start = GameObject::Find("Player")->transform().position();
    int placed = 0, deaths = 0;
    Subscription sub = BotController::Instance->OnDeath.Subscribe([&](NPCBehaviour&) { ++deaths; });
    for (NPCBehaviour* ref : WokenComponents<NPCBehaviour>()) {
        NPCBehaviour& npc = *ref;
        // The walk finds the NPCs of the whole scene; having a PlacedNPC is what tells the ones
        // put there by hand.
        if (!npc.GetComponent<PlacedNPC>()) continue;
        SCOPED_TRACE(npc.gameObject().name());
        ++placed;
        EXPECT_EQ(npc.npc_type, NPCType::vantrel);
        EXPECT_EQ(npc.HP(), npc.max_hp) << "readied at the start";
        EXPECT_FALSE(npc.Inert());
        const glm::vec3 at = npc.transform().position();
        EXPECT_GT(glm::distance(at, start), 50.0f);
        RaycastHit ground;
        // The ray starts 50 above the creature and is 100 long, so it finds ground up to 50 below
        // its feet as well. The mask is 4096 + 8388608, that is bits 12 and 23, the two ground
        // layers.
        ASSERT_TRUE(Physics::Raycast(at + glm::vec3(0, 50, 0), {0, -1, 0}, 100, ground, 8392704u));
        EXPECT_NEAR(ground.point.y, at.y, 0.05f) << "on the ground, not in a tree or in the air";
        npc.TakeDamage(npc.max_hp);
        // Comparing after every kill, with no frame in between, shows that the listeners are
        // called within TakeDamage, and once for each death.
        EXPECT_EQ(deaths, placed) << "the death reaches the population's listeners";
    }
    EXPECT_GE(placed, 3);
    EXPECT_LE(placed, 5);
    ExpectOnlyInfo(cap, "game");
}

TEST_F(CastTest, APlacedCreatureSettlesOnGroundOrStaysPutWithAWarning) {
    // The mask 4096 is bit 12, the layer of the meadow, whose top is at y = 0 and which ends at z
    // = 500. At z = 10 the creature drops from 30 to 0 without a warning; at z = 900 nothing lies
    // below, so it stays at 30 and warns once.
    struct Case {
        glm::vec3 put;
        float expect_y;
        int warnings;
    } cases[] = {{{-100, 30, 10}, 0.0f, 0}, {{-100, 30, 900}, 30.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.put.z);
        Log::Capture cap;
        LoadLevel({-100, 0, -20},
                  Str(R"({"template": "Wolf", "position": [)", c.put.x, ", ", c.put.y, ", ", c.put.z,
                      R"(], "components": [{"type": "PlacedNPC", "ground_mask": 4096}]})"));
        NPCBehaviour& npc = Npc("Wolf");
        EXPECT_NEAR(npc.transform().position().y, c.expect_y, 0.01f);
        // The test does not call Init, so full health here shows that a placed creature is readied
        // without it.
        EXPECT_EQ(npc.HP(), npc.max_hp);
        int told = 0;
        // Other lines in the log do not matter here; a line counts when both its level and its
        // text match.
        for (const LogLine& line : cap.lines())
            told += line.level == LogLevel::Warning &&
                    line.text.find("no ground under the placed") != std::string::npos;
        EXPECT_EQ(told, c.warnings);
        // Run in both cases, so a creature left in the air can be killed and eaten like one on the
        // ground.
        npc.TakeDamage(npc.max_hp);
        npc.Eated();
        EXPECT_FALSE(npc.gameObject().activeSelf()) << "an eaten corpse leaves the world";
    }
}

}  // namespace
}  // namespace vantrel
