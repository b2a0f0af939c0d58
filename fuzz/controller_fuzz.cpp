// Any text as an animator controller: parsed, then played on an object for a few frames with every parameter
// poked, so states, transitions and their conditions all run.
#include "fuzz/FuzzSupport.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/headless/World.h"
#include "platform/scene/GameObject.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto controller = AnimatorController::FromText(fuzz::Text(data, size), "fuzz");
    if (!controller) return 0;
    World& world = fuzz::SharedWorld();
    world.engine().ResetActiveScene("fuzz");
    Animator& animator = GameObject::Create("animated").AddComponent<Animator>();
    animator.controller = Asset<AnimatorController>(controller);
    world.RunFrame();
    for (const AnimatorController::Parameter& p : controller->parameters()) {
        animator.SetFloat(p.name, 1.5f);
        animator.SetInteger(p.name, 3);
        animator.SetBool(p.name, true);
        animator.SetTrigger(p.name);
        world.RunFrame();
    }
    world.RunFrames(3);
    world.engine().ResetActiveScene("empty");
    return 0;
}
