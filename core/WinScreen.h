#pragma once
// The screen of a completed mission: pauses the game, plays the jingle and its animation, and counts the
// reward up from 0 when the animation says so. Its buttons go on to the next mission, the menu or a replay.
#include <string_view>

#include "platform/animation/Animator.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/Text.h"

namespace vantrel {

class WinScreen : public Behaviour {
public:
    // The next-mission button; hidden after the last mission.
    Ref<GameObject> Next;
    Ref<Text> money;
    // Plays the state "WinScreen" on unscaled time; its event AE_ShowMoney starts the counter.
    Ref<Animator> anim;

    void Visit(Fields& f) override;
    void Messages(MessageTable& m) override;

    void Show(int reward);
    void AE_ShowMoney();

    int Reward() const { return reward; }
    // The counter has started and not yet reached the reward.
    bool Counting() const { return IsRunning("cr_MoneyTick"); }
    // What the counter shows now.
    int ShownMoney() const;

private:
    Routine cr_MoneyTick();

    float money_anim_time = 1;
    int reward = 0;
};

}  // namespace vantrel
