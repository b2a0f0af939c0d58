#pragma once
// Callbacks of a locomotion state: the clip plays at the rate of the animator's "Speed" parameter while the
// state lasts, and at the normal rate again once it is left.
#include "platform/animation/StateMachineBehaviour.h"

namespace vantrel {

class MotionSpeedSMB : public StateMachineBehaviour {
public:
    void OnStateUpdate(Animator& animator, const AnimatorStateInfo& info) override;
    void OnStateExit(Animator& animator, const AnimatorStateInfo& info) override;
};

}  // namespace vantrel
