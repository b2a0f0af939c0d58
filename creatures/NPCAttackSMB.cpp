#include "creatures/NPCAttackSMB.h"

#include "platform/animation/Animator.h"
#include "platform/animation/StateMachineBehaviourRegistry.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_STATE_BEHAVIOUR(NPCAttackSMB);

void NPCAttackSMB::OnStateEnter(Animator& animator, const AnimatorStateInfo&) {
    animator.gameObject().SendMessage("Method1");
}

void NPCAttackSMB::OnStateExit(Animator& animator, const AnimatorStateInfo&) {
    animator.ResetTrigger("DamageTaken");
}

}  // namespace vantrel
