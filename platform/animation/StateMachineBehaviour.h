#pragma once
// Callbacks attached to a state of an animator controller (enter, every frame while playing, exit). Not a scene
// component: each animator owns its own copies, made from the controller's configured prototypes.
#include "platform/animation/AnimatorStateInfo.h"

namespace vantrel {

class Animator;
class Fields;

class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;

    // Fields the controller file may set, declared as for components.
    virtual void Visit(Fields&) {}

    virtual void OnStateEnter(Animator&, const AnimatorStateInfo&) {}
    // Every frame the state plays, except the frame it was entered.
    virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&) {}
    virtual void OnStateExit(Animator&, const AnimatorStateInfo&) {}
};

}  // namespace vantrel
