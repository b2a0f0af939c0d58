#pragma once
// The one way the game shows adverts: interstitials, rewarded videos and a banner through the ad-mediation
// SDK. It keeps one advert of each full-screen kind loaded, pauses and silences the game while one covers the
// screen, and hands the caller's completion actions back. Development builds show its own panel instead. The
// first manager survives scene changes; later copies remove themselves.
#include <functional>
#include <string>
#include <string_view>

#include "platform/ads/AdSdk.h"
#include "platform/base/Event.h"
#include "platform/content/Fields.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace vantrel {

class OrboAdsManager : public Behaviour {
public:
    using Action = std::function<void()>;

    // ShowBanner does anything only when set.
    bool isNeedBanner = false;
    // Ad unit ids; left empty in the content, they come from the build settings.
    std::string maxInterstitialId;
    std::string maxRewardedId;
    std::string maxBannerId;
    BannerPosition maxBannerType = BannerPosition::BottomCenter;
    // The SDK is initialised (and adverts loaded) only when set.
    bool isUsedMediationSDK = false;

    static inline Ref<OrboAdsManager> Instance;

    // The fake advert panel, found on creation: child "AdCanvas" with "FakeMessageText" and "CloseButton".
    Ref<GameObject> adCanvasGO;
    Ref<Button> fakeAdevertButton;
    Ref<Text> fakeAdevertText;

    // Completion actions; callers may add and remove their own, and each show overwrites its kind's.
    Event<> rewardComplited;
    Event<> rewardUnComplited;
    Event<> interstitialCompleted;

    static constexpr float LoadRetrySeconds = 3;
    static constexpr float BannerDelaySeconds = 2;

    void Visit(Fields& f) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // `moment` says what the advert is shown for ("death", "mission", "level-up", "interval"); it goes to the
    // SDK as the placement and into the runner's dump.
    void ShowInterstitial(Action interstitialCompleted, std::string_view moment = "");
    void ShowRewarded(Action rewardCompleted, Action rewardUnCompleted, std::string_view moment = "");
    void ShowBanner();
    void CreateBanner();
    void HideBanner();
    void ShowFakeAd(const std::string& message);
    void CloseFakeAd();

    static bool IsAvailableInterstitial();
    static bool IsAvailableRewarded();
    bool IsAvailableInterstitialAds() const;
    bool IsAvailableRewardedAds() const;

    void LoadMaxInterstitial();
    void LoadMaxRewardedAd();

    // An advert this manager asked the SDK to show has not yet been hidden or failed: the game is paused.
    bool covering() const { return covering_; }

private:
    void InitSdk();
    void SetupInterstitial();
    void SetupRewarded();
    // Silences and pauses the game for an advert; Restore puts back the volume and time scale it found.
    void Cover();
    void Restore();
    static void SetAction(Event<>& action, Subscription& slot, Action handler);

    SubscriptionSet sdk_events_;
    Subscription interstitial_slot_, reward_slot_, unreward_slot_;
    Subscription close_click_;
    bool covering_ = false;
    bool primary_ = false;
    float volume_before_ = 1;
    float time_scale_before_ = 1;
};

}  // namespace vantrel
