// Any text as a scene file, through the loader the game uses, then a few frames of the result: whatever a
// damaged scene holds is logged and skipped, never a crash.
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "platform/content/SceneBuilder.h"
#include "platform/headless/World.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = fuzz::SharedWorld();
    Scene& scene = world.engine().ResetActiveScene("fuzz");
    if (SceneBuilder::LoadSceneText(scene, fuzz::Text(data, size), "fuzz")) world.RunFrames(2);
    world.engine().ResetActiveScene("empty");
    return 0;
}
