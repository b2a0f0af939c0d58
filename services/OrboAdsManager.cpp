/*
 * Puts full-screen adverts between the game and the mediation SDK. Awake settles which manager
 * stays, and Start initialises the SDK, whose ready event hooks up the handlers and loads the
 * first adverts. A show call stores the caller's actions, covers the game and passes the request
 * on; the SDK's later events run those actions, uncover the game and load the next advert.
 * Development builds branch off before covering and open a panel instead. The volume and time
 * scale saved by Cover are shared state, valid only while covering_ is true.
 */
#include "services/OrboAdsManager.h"

#include "platform/audio/AudioListener.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/system/Application.h"
#include "platform/system/Settings.h"
#include "platform/time/Time.h"
#include "platform/ui/EventSystem.h"

namespace vantrel {

VANTREL_COMPONENT(OrboAdsManager);

void OrboAdsManager::Visit(Fields& f) {
    f("isNeedBanner", isNeedBanner);
    f("maxInterstitialId", maxInterstitialId);
    f("maxRewardedId", maxRewardedId);
    f("maxBannerId", maxBannerId);
    f("maxBannerType", maxBannerType);
    f("isUsedMediationSDK", isUsedMediationSDK);
}

void OrboAdsManager::Awake() {
    // A later copy returns before primary_ is set, so its Start does nothing and it never
    // subscribes to the SDK.
    if (Instance && Instance.get() != this) {
        // Gone at the end of the frame; until then its panel must not show over the scene.
        gameObject().SetActive(false);
        Destroy(&gameObject());
        return;
    }
    Instance = this;
    primary_ = true;
    DontDestroyOnLoad(gameObject());

    // Ids set in the content win; the build settings fill only the empty ones.
    if (maxInterstitialId.empty()) maxInterstitialId = Settings::GetString(Settings::AdInterstitialUnit);
    if (maxRewardedId.empty()) maxRewardedId = Settings::GetString(Settings::AdRewardedUnit);
    if (maxBannerId.empty()) maxBannerId = Settings::GetString(Settings::AdBannerUnit);

    Transform* canvas = transform().Find("AdCanvas");
    adCanvasGO = canvas ? &canvas->gameObject() : nullptr;
    if (canvas) {
        if (Transform* t = canvas->Find("FakeMessageText"))
            fakeAdevertText = t->gameObject().GetComponent<Text>();
        if (Transform* t = canvas->Find("CloseButton"))
            fakeAdevertButton = t->gameObject().GetComponent<Button>();
    }
    if (!adCanvasGO || !fakeAdevertText || !fakeAdevertButton)
        Log::Error(
            Str("OrboAdsManager ", gameObject().Path(),
                ": no AdCanvas with FakeMessageText and CloseButton; development builds show no panel"));
    if (fakeAdevertButton) close_click_ = fakeAdevertButton->onClick.Subscribe([this] { CloseFakeAd(); });
    // Hidden only after the lookups, and shown again by ShowFakeAd.
    if (adCanvasGO) adCanvasGO->SetActive(false);
}

void OrboAdsManager::Start() {
    if (!primary_) return;
    // Asked here rather than in Awake, so the manager may come before the dispatcher in the scene file.
    if (!EventSystem::current()) Log::Error("It seems that the scene doesn't have EventSystem.");
    if (isUsedMediationSDK) InitSdk();
}

void OrboAdsManager::OnDestroy() {
    // Torn down with an advert up (the app closing): leave the next engine a running, audible game.
    if (covering_) Restore();
}

void OrboAdsManager::InitSdk() {
    AdSdk& sdk = AdSdk::Get();
    // Subscribed before Initialise is called, so the ready event cannot be missed even if it is
    // raised during that call.
    sdk_events_ += sdk.OnInitialised.Subscribe([this] {
        SetupInterstitial();
        SetupRewarded();
    });
    // The key goes to the SDK and nowhere else.
    sdk.Initialise(Settings::GetString(Settings::AdSdkKey));
}

void OrboAdsManager::SetupInterstitial() {
    AdSdk& sdk = AdSdk::Get();
    // A failed load is tried again after 3 seconds rather than at once, so a lost connection does
    // not turn into a tight loop of requests.
    sdk_events_ += sdk.OnInterstitialLoadFailed.Subscribe([this](const std::string&, const AdError&) {
        Invoke("LoadMaxInterstitial", &OrboAdsManager::LoadMaxInterstitial, LoadRetrySeconds);
    });
    // The advert never covered the screen, so the game resumes without running the completion
    // action, and another advert is requested straight away.
    sdk_events_ += sdk.OnInterstitialDisplayFailed.Subscribe([this](const std::string&, const AdError&) {
        Restore();
        LoadMaxInterstitial();
    });
    sdk_events_ += sdk.OnInterstitialHidden.Subscribe([this](const std::string&) {
        // Handlers run before Restore, while covering() is still true and the game is still paused
        // and silent.
        interstitialCompleted.Invoke();
        Restore();
        LoadMaxInterstitial();
    });
    LoadMaxInterstitial();
}

// Load and display failures are handled as for interstitials: a delayed retry for the first,
// uncovering and an immediate load for the second.
void OrboAdsManager::SetupRewarded() {
    AdSdk& sdk = AdSdk::Get();
    sdk_events_ += sdk.OnRewardedLoadFailed.Subscribe([this](const std::string&, const AdError&) {
        Invoke("LoadMaxRewardedAd", &OrboAdsManager::LoadMaxRewardedAd, LoadRetrySeconds);
    });
    sdk_events_ += sdk.OnRewardedDisplayFailed.Subscribe([this](const std::string&, const AdError&) {
        Restore();
        LoadMaxRewardedAd();
    });
    sdk_events_ += sdk.OnRewardedReceivedReward.Subscribe([this](const std::string&, const AdReward&) {
        rewardComplited.Invoke();
        Restore();
        LoadMaxRewardedAd();
    });
    sdk_events_ += sdk.OnRewardedHidden.Subscribe([this](const std::string&) {
        rewardUnComplited.Invoke();
        Restore();
        LoadMaxRewardedAd();
    });
    LoadMaxRewardedAd();
}

void OrboAdsManager::LoadMaxInterstitial() {
    AdSdk::Get().LoadInterstitial(maxInterstitialId);
}

void OrboAdsManager::LoadMaxRewardedAd() {
    AdSdk::Get().LoadRewarded(maxRewardedId);
}

// Must not run twice without a Restore between: the second call would save the zeros set by the
// first, and the game would stay silent and paused. Both show methods check covering_ for this
// reason.
void OrboAdsManager::Cover() {
    covering_ = true;
    volume_before_ = AudioListener::volume();
    time_scale_before_ = Time::timeScale();
    AudioListener::SetVolume(0);
    Time::SetTimeScale(0);
}

// What was in force before the advert: play goes on at 1, but an advert over the lose or win screen must
// not set the world running behind it (nor the survival advert timer with it).
void OrboAdsManager::Restore() {
    // Makes repeated calls harmless, as one advert can raise several events that end here. With
    // volume 0.8 and time scale 0 saved, the first call brings back 0.8 and 0, and later ones
    // change nothing.
    if (!covering_) return;
    covering_ = false;
    AudioListener::SetVolume(volume_before_);
    Time::SetTimeScale(time_scale_before_);
}

// Clearing the event also drops handlers that others added, not just the one from the previous
// show. An empty handler leaves the event with no handlers.
void OrboAdsManager::SetAction(Event<>& action, Subscription& slot, Action handler) {
    action.Clear();
    slot.Reset();
    if (handler) slot = action.Subscribe(std::move(handler));
}

void OrboAdsManager::ShowInterstitial(Action completed, std::string_view moment) {
    // The action is passed as a copy, so it can still be called below.
    SetAction(interstitialCompleted, interstitial_slot_, completed);
    // The action runs at once, not when the panel is closed, and the game is neither paused nor
    // silenced behind the panel.
    if (Application::isDevelopmentBuild()) {
        if (completed) completed();
        AdSdk::Get().NoteStandIn(AdKind::Interstitial, std::string(moment));
        ShowFakeAd("Interstitial Ads");
        return;
    }
    // One advert at a time: a second request while one is up would end the pause under the first.
    if (covering_ || !IsAvailableInterstitialAds()) return;
    // Covered before the SDK is asked, so that a failure reported during the call already finds
    // something to restore.
    Cover();
    AdSdk::Get().ShowInterstitial(maxInterstitialId, std::string(moment));
}

// Both actions are replaced on every call, even when no advert follows. In a development build
// only the completed one is run.
void OrboAdsManager::ShowRewarded(Action completed, Action uncompleted, std::string_view moment) {
    SetAction(rewardComplited, reward_slot_, completed);
    SetAction(rewardUnComplited, unreward_slot_, uncompleted);
    if (Application::isDevelopmentBuild()) {
        if (completed) completed();
        AdSdk::Get().NoteStandIn(AdKind::Rewarded, std::string(moment));
        ShowFakeAd("Rewarded Video Ads");
        return;
    }
    // Returning here calls neither action, so a caller that must go on without an advert can ask
    // IsAvailableRewarded first.
    if (covering_ || !IsAvailableRewardedAds()) return;
    Cover();
    AdSdk::Get().ShowRewarded(maxRewardedId, std::string(moment));
}

// Each part is checked on its own, as Awake may have found the canvas but not its text.
void OrboAdsManager::ShowFakeAd(const std::string& message) {
    if (fakeAdevertText) fakeAdevertText->text = message;
    if (adCanvasGO) adCanvasGO->SetActive(true);
}

void OrboAdsManager::CloseFakeAd() {
    if (adCanvasGO) adCanvasGO->SetActive(false);
}

// The banner is created 2 seconds after the call, not within it.
void OrboAdsManager::ShowBanner() {
    if (isNeedBanner) Invoke("CreateBanner", &OrboAdsManager::CreateBanner, BannerDelaySeconds);
}

void OrboAdsManager::CreateBanner() {
    AdSdk& sdk = AdSdk::Get();
    sdk.CreateBanner(maxBannerId, maxBannerType);
    sdk.ShowBanner(maxBannerId);
}

void OrboAdsManager::HideBanner() {
    AdSdk::Get().DestroyBanner(maxBannerId);
}

// Can be asked before any manager exists; the answer is then false.
bool OrboAdsManager::IsAvailableInterstitial() {
    return Instance && Instance->IsAvailableInterstitialAds();
}

bool OrboAdsManager::IsAvailableRewarded() {
    return Instance && Instance->IsAvailableRewardedAds();
}

bool OrboAdsManager::IsAvailableInterstitialAds() const {
    return AdSdk::Get().IsInterstitialReady(maxInterstitialId);
}

bool OrboAdsManager::IsAvailableRewardedAds() const {
    return AdSdk::Get().IsRewardedReady(maxRewardedId);
}

}  // namespace vantrel
