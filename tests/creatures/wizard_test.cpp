// A shipped wizard on a small level, out of its hunting range: its cast comes on the clip's cue through
// WizardAnimEvents, throws the template's fireball at the player and lets the next cast play after attack_cd.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "creatures/Fireball.h"
#include "creatures/Wizard.h"
#include "creatures/WizardAnimEvents.h"
#include "platform/animation/Animator.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneWalk.h"
#include "tests/creatures/CreaturesFixture.h"

namespace vantrel {
namespace {

class WizardTest : public CreaturesFixture {};

TEST_F(WizardTest, TheCueCastsTheTemplatesFireballAtThePlayerAndTheCooldownLetsTheNextOnePlay) {
    struct Case {
        const char* attack_snd;
        bool heard;
    } cases[] = {{"wizard_attack", true}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attack_snd);
        LoadLevel({-100, 0, 0}, Str(R"({"template": "Wizard", "name": "W", "position": [-100, 0, 40],
            "rotation": [0, 180, 0], "components": [{"type": "Wizard", "attack_snd": ")",
                                    c.attack_snd, R"("}]})"));
        auto* wizard = dynamic_cast<Wizard*>(&Npc("W"));
        ASSERT_NE(wizard, nullptr);
        wizard->Init();
        world->RunFrames(2);
        Started();
        const int health = PlayerHealth();
        // The clip's cue, as the casting state sends it.
        ASSERT_TRUE(wizard->anim->gameObject().SendMessage("AE_Attack"));
        std::vector<std::string> sounds = Started();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "wizard_attack"), c.heard ? 1 : 0);
        EXPECT_EQ(PlayerHealth(), health) << "the wizard's own damage plays no part";
        int flying = 0;
        for (Fireball* ball : WokenComponents<Fireball>())
            if (ball->gameObject().activeInHierarchy()) {
                ++flying;
                EXPECT_EQ(ball->target.get(), &Player().transform());
                EXPECT_EQ(ball->Caster(), &wizard->transform());
            }
        ASSERT_EQ(flying, 1);
        // attack_cd after the cast the cooldown lets the attack play again.
        EXPECT_TRUE(wizard->IsRunning("cr_AttackCD"));
        world->RunSeconds(wizard->attack_cd - 0.1);
        EXPECT_TRUE(wizard->IsRunning("cr_AttackCD"));
        world->RunSeconds(0.2);
        EXPECT_FALSE(wizard->IsRunning("cr_AttackCD"));
        // 40 m at 15 m/s.
        ASSERT_TRUE(RunUntil([&] { return PlayerHealth() < health; }, 1.5));
        EXPECT_EQ(PlayerHealth(), health - 8) << "the damage of its template";
    }
}

}  // namespace
}  // namespace vantrel
