/*
 * Registers a state behaviour whose callbacks are empty, so passing through its state changes
 * nothing here.
 */
#include "creatures/WizardAttackSMB.h"

#include "platform/animation/StateMachineBehaviourRegistry.h"

namespace vantrel {

VANTREL_STATE_BEHAVIOUR(WizardAttackSMB);

void WizardAttackSMB::OnStateEnter(Animator&, const AnimatorStateInfo&) {}

void WizardAttackSMB::OnStateExit(Animator&, const AnimatorStateInfo&) {}

}  // namespace vantrel
