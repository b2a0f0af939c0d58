#pragma once
// On the ally's attack state: leaving it drops an "AttackEnable" raised before the bite reset the cooldown,
// so the next bite waits for the cooldown instead of following at once.
#include "platform/animation/StateMachineBehaviour.h"

namespace vantrel {

class AllyAttackSMB : public StateMachineBehaviour {
public:
    void OnStateExit(Animator& animator, const AnimatorStateInfo& info) override;
};

}  // namespace vantrel
