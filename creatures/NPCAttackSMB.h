#pragma once
// Callbacks of an attack state: entering it strikes through the object's "Method1" relay; leaving it clears
// the "DamageTaken" trigger.
#include "platform/animation/StateMachineBehaviour.h"

namespace vantrel {

class NPCAttackSMB : public StateMachineBehaviour {
public:
    void OnStateEnter(Animator& animator, const AnimatorStateInfo& info) override;
    void OnStateExit(Animator& animator, const AnimatorStateInfo& info) override;
};

}  // namespace vantrel
