/*
 * Ally::Update raises the trigger on each frame with the cooldown run out, so leaving the state
 * clears it.
 */
#include "allies/AllyAttackSMB.h"

#include "platform/animation/Animator.h"
#include "platform/animation/StateMachineBehaviourRegistry.h"

namespace vantrel {

VANTREL_STATE_BEHAVIOUR(AllyAttackSMB);

void AllyAttackSMB::OnStateExit(Animator& animator, const AnimatorStateInfo&) {
    animator.ResetTrigger("AttackEnable");
}

}  // namespace vantrel
