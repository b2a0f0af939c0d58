// Any text as a template: parsed, instantiated twice into a scene (the second copy from the first, as pools
// do) and run for a frame.
#include "fuzz/FuzzSupport.h"
#include "platform/content/SceneBuilder.h"
#include "platform/headless/World.h"
#include "platform/scene/GameObject.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = fuzz::SharedWorld();
    world.engine().ResetActiveScene("fuzz");
    if (auto prefab = Prefab::FromText(fuzz::Text(data, size), "fuzz")) {
        if (GameObject* first = SceneBuilder::Instantiate(*prefab, nullptr, nullptr, nullptr)) {
            Instantiate(*first);
            world.RunFrame();
        }
    }
    world.engine().ResetActiveScene("empty");
    return 0;
}
