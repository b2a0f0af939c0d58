#include "platform/ads/AdSdk.h"

#include "platform/ads/LocalAdSdk.h"
#include "platform/scene/Engine.h"
#include "platform/system/Services.h"

namespace vantrel {

namespace {
// The SDK belongs to the device and outlives engines: the host's Services keep it.
struct AdSdkSlot : Service {
    std::unique_ptr<AdSdk> sdk;
};
}  // namespace

// Ticks the host's SDK in the engine's frame; each engine gets one when the SDK is first used in it.
class AdSdkSystem : public EngineSystem {
public:
    // First in the frame: handlers then see the SDK's news in the same frame's callbacks.
    void BeginFrame(float unscaled_dt) override {
        if (AdSdkSlot* slot = Services::Current().Find<AdSdkSlot>(); slot && slot->sdk) slot->sdk->Tick(unscaled_dt);
    }
};

namespace {
AdSdkSlot& Slot() {
    if (Engine* e = Engine::Current()) e->System<AdSdkSystem>();
    return Services::Current().Get<AdSdkSlot>();
}
}  // namespace

AdSdk& AdSdk::Get() {
    AdSdkSlot& s = Slot();
    if (!s.sdk) s.sdk = std::make_unique<LocalAdSdk>(LocalAdOptions::FromSettings());
    return *s.sdk;
}

void AdSdk::Install(std::unique_ptr<AdSdk> sdk) {
    Slot().sdk = std::move(sdk);
}

AdSdk* AdSdk::Installed() {
    return Slot().sdk.get();
}

}  // namespace vantrel
