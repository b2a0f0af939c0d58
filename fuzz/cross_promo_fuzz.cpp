// Any downloaded text as the cross-promotion list: accepted entries carry the two fields a banner needs, and
// each entry's store address stays one address of the store's form.
#include "fuzz/FuzzSupport.h"
#include "platform/headless/World.h"
#include "platform/scene/GameObject.h"
#include "services/CrossPromoBanner.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = fuzz::SharedWorld();
    world.engine().ResetActiveScene("fuzz");
    auto& banner = GameObject::Create("banner").AddComponent<CrossPromoBanner>();
    banner.removeThisApp = size % 2 == 0;
    const bool accepted = banner.Init(std::string(fuzz::Text(data, size)));
    if (!accepted) fuzz::Require(banner.tempBase.empty());
    for (const CrossPromoBanner::CrossGame& game : banner.tempBase) {
        for (const std::string* field : {&game.img, &game.bundle, &game.iosId})
            fuzz::Require(field->find_first_of("\r\n") == std::string::npos);
        const std::string url = game.GetUrl();
        fuzz::Require(url.starts_with("market://details?id="));
        fuzz::Require(url.find_first_of("&#?/ ", sizeof("market://details?id=") - 1) == std::string::npos);
    }
    world.engine().ResetActiveScene("empty");
    return 0;
}
