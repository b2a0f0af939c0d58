/*
 * Each state update copies the "Speed" parameter into the animator's playback rate.
 */
#include "creatures/MotionSpeedSMB.h"

#include "platform/animation/Animator.h"
#include "platform/animation/StateMachineBehaviourRegistry.h"

namespace vantrel {

VANTREL_STATE_BEHAVIOUR(MotionSpeedSMB);

void MotionSpeedSMB::OnStateUpdate(Animator& animator, const AnimatorStateInfo&) {
    animator.speed = animator.GetFloat("Speed");
}

void MotionSpeedSMB::OnStateExit(Animator& animator, const AnimatorStateInfo&) {
    // The rate belongs to the whole animator and would otherwise carry into later states.
    animator.speed = 1;
}

}  // namespace vantrel
