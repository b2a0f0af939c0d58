// The creatures of the shipped game scene: every kind the population can spawn is complete content.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/MonoPull.h"
#include "core/StaticData.h"
#include "creatures/BotController.h"
#include "creatures/Fireball.h"
#include "creatures/NPCAttackSMB.h"
#include "creatures/NPCBehaviour.h"
#include "creatures/Wizard.h"
#include "creatures/WizardAnimEvents.h"
#include "creatures/WizardAttackSMB.h"
#include "platform/animation/AnimatorController.h"
#include "platform/base/Log.h"
#include "platform/content/SceneBuilder.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "tests/core/ShellFixture.h"

namespace vantrel {
namespace {

class ShippedCreaturesTest : public ShellFixture {
protected:
    // A creature may go without a sound, so no name passes; a name that is given must be a key of
    // the loaded audio table.
    static bool HasClip(const std::string& name) { return name.empty() || StaticData::Audio.count(name) > 0; }
    // An attack state strikes on entry; a wizard's casting state casts on its clip's cue, which the model's
    // WizardAnimEvents passes on.
    static bool AttackStateStrikes(const AnimatorController& c, const NPCBehaviour& npc) {
        // The two kinds are kept apart: a wizard with only the plain attack behaviour does not
        // pass, nor does another creature with only the wizard's.
        const bool wizard = dynamic_cast<const Wizard*>(&npc) != nullptr;
        for (const AnimatorController::State& s : c.states())
            for (int i = 0; i < s.behaviour_count; ++i) {
                // States share one numbered list of behaviours, each owning a run of it: a first
                // of 4 and a count of 2 mean 4 and 5. An instance is made just to learn its type.
                auto behaviour = c.CreateBehaviour(s.first_behaviour + i);
                if (!wizard && dynamic_cast<NPCAttackSMB*>(behaviour.get())) return true;
                if (wizard && dynamic_cast<WizardAttackSMB*>(behaviour.get()))
                    for (const auto& e : s.events)
                        if (e.message == "AE_Attack") return true;
            }
        return false;
    }
};

TEST_F(ShippedCreaturesTest, EveryKindOfEveryGroundIsAWholeCreature) {
    // Capturing starts before the scene loads, so messages from loading count too. The check at
    // the end accepts Info only, so a single warning fails the test.
    Log::Capture cap;
    TutorialDone();
    ASSERT_TRUE(world->LoadScene("game"));
    world->RunFrames(2);
    ASSERT_TRUE(BotController::Instance);
    BotController& population = *BotController::Instance;
    ASSERT_GE(population.botSetDictionary.size(), 2u)
        << "two kinds of ground at least, each on a layer of its own";
    std::set<std::string> keys;
    for (const BotSet& set : population.setOfBot) {
        ASSERT_TRUE(set.objectWithAllowedLayer);
        EXPECT_NE(set.objectWithAllowedLayer->GetComponent<Collider>(), nullptr)
            << "the set names real ground";
        EXPECT_FALSE(set.keys.empty());
        // A set, so a kind that lives on several grounds is checked once.
        keys.insert(set.keys.begin(), set.keys.end());
    }
    for (const std::string& key : keys) {
        GameObject* obj = MonoPull::Instance->Pop(key);
        ASSERT_NE(obj, nullptr) << key;
        NPCBehaviour* npc = obj->GetComponent<NPCBehaviour>();
        ASSERT_NE(npc, nullptr) << key;
        EXPECT_FALSE(npc->task_keys.empty()) << key;
        for (const std::string* sound : {&npc->attack_snd, &npc->hit_snd, &npc->die_snd})
            EXPECT_TRUE(HasClip(*sound)) << key << ": no clip " << *sound;
        ASSERT_TRUE(npc->anim && npc->anim->controller) << key;
        const AnimatorController& controller = *npc->anim->controller;
        EXPECT_TRUE(npc->anim->HasState("Death")) << key;
        EXPECT_TRUE(AttackStateStrikes(controller, *npc)) << key;
        if (auto* wizard = dynamic_cast<Wizard*>(npc)) {
            EXPECT_TRUE(wizard->fireball) << key;
            // The casting cue runs from the clip's event to this component beside the animator and
            // on to the creature it points at. If it pointed elsewhere, this wizard would play its
            // cast without casting.
            auto* cue = npc->anim->GetComponent<WizardAnimEvents>();
            EXPECT_TRUE(cue && cue->obj.get() == wizard) << key;
        }
        // FindParameter gives an index, so a negative result means that the controller has no
        // parameter of that name.
        for (const char* p : {"Idle", "Agrro", "AttackRange", "AttackEnable", "Rnd", "DamageTaken"})
            EXPECT_GE(controller.FindParameter(Animator::StringToHash(p)), 0) << key << ": " << p;
        // The reference has to sit on the animator's own object, not merely somewhere in the same
        // creature.
        EXPECT_TRUE(npc->anim_ref && &npc->anim_ref->gameObject() == &npc->anim->gameObject()) << key;
        if (npc->obj_interractable_type == InterractableType::Enemy) {
            EXPECT_TRUE(obj->CompareTag("Enemy")) << key << ": the enemy searcher only sees tagged creatures";
        }
        // The object goes back under the key it was taken with, so the pool is whole again for the
        // next kind.
        MonoPull::Instance->Return(obj, key);
    }
    EXPECT_TRUE(keys.count("Carcass")) << "a corpse to eat lies about";
    for (const LogLine& line : cap.lines()) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
}

TEST_F(ShippedCreaturesTest, TheFireballAndTheBreakSoundAreShipped) {
    // No scene is loaded in this test, so the static data is set up by hand before HasClip reads
    // the audio table.
    StaticData::Init();
    GameObject* ball = Instantiate(Asset<Prefab>(Prefab::LoadAsset("Fireball")));
    ASSERT_NE(ball, nullptr);
    Fireball* f = ball->GetComponent<Fireball>();
    ASSERT_NE(f, nullptr);
    Collider* volume = ball->GetComponent<Collider>();
    ASSERT_NE(volume, nullptr);
    // As a trigger the ball reports what it overlaps instead of bumping into it.
    EXPECT_TRUE(volume->isTrigger());
    EXPECT_TRUE(HasClip(f->fireSound));
    EXPECT_TRUE(HasClip("break_wood"));
}

}  // namespace
}  // namespace vantrel
