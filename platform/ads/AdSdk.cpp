#include "platform/ads/AdSdk.h"

#include "platform/ads/LocalAdSdk.h"
#include "platform/scene/Engine.h"

namespace vantrel {

class AdSdkSystem : public EngineSystem {
public:
    std::unique_ptr<AdSdk> sdk;
    // First in the frame: handlers then see the SDK's news in the same frame's callbacks.
    void BeginFrame(float unscaled_dt) override {
        if (sdk) sdk->Tick(unscaled_dt);
    }
};

namespace {
AdSdkSystem& System() {
    static AdSdkSystem system;
    if (Engine* e = Engine::Current()) e->AddSystem(&system);
    return system;
}
}  // namespace

AdSdk& AdSdk::Get() {
    AdSdkSystem& s = System();
    if (!s.sdk) s.sdk = std::make_unique<LocalAdSdk>(LocalAdOptions::FromSettings());
    return *s.sdk;
}

void AdSdk::Install(std::unique_ptr<AdSdk> sdk) {
    System().sdk = std::move(sdk);
}

AdSdk* AdSdk::Installed() {
    return System().sdk.get();
}

}  // namespace vantrel
