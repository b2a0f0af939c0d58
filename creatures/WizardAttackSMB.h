#pragma once
// Marks a wizard's casting state. The cast itself comes from the clip's cue (WizardAnimEvents), so entering
// and leaving the state do nothing.
#include "platform/animation/StateMachineBehaviour.h"

namespace vantrel {

class WizardAttackSMB : public StateMachineBehaviour {
public:
    void OnStateEnter(Animator& animator, const AnimatorStateInfo& info) override;
    void OnStateExit(Animator& animator, const AnimatorStateInfo& info) override;
};

}  // namespace vantrel
