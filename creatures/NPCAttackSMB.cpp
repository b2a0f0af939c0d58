#include "creatures/NPCAttackSMB.h"

#include "creatures/AnimationEventRef.h"

#include "platform/animation/Animator.h"
#include "platform/animation/StateMachineBehaviourRegistry.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_STATE_BEHAVIOUR(NPCAttackSMB);

void NPCAttackSMB::OnStateEnter(Animator& animator, const AnimatorStateInfo&) {
    // The attack's first callback, registered by the creature with the relay on its animated object.
    if (AnimationEventRef* relay = animator.GetComponent<AnimationEventRef>()) relay->Method1();
}

void NPCAttackSMB::OnStateExit(Animator& animator, const AnimatorStateInfo&) {
    animator.ResetTrigger("DamageTaken");
}

}  // namespace vantrel
