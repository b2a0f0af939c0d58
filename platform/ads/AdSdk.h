#pragma once
// The ad-mediation SDK the game's ads manager talks to: interstitial, rewarded and banner adverts by ad unit.
// Events are raised on the game thread at the start of a frame, never inside the call that caused them, as
// device SDKs post theirs to the main thread; so a handler may call back into the SDK freely.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Event.h"
#include "platform/content/Fields.h"

namespace vantrel {

enum class AdKind { Interstitial, Rewarded, Banner };
// In the SDK's own order.
enum class BannerPosition { TopLeft, TopCenter, TopRight, Centered, BottomLeft, BottomCenter, BottomRight };

struct AdError {
    int code = 0;
    std::string message;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

class AdSdk {
public:
    virtual ~AdSdk() = default;

    // The installed SDK: unless one was installed, a LocalAdSdk set up from the settings. Also ties the SDK's
    // event delivery to the running engine, so call it from the game rather than keeping the reference
    // across worlds.
    static AdSdk& Get();
    // Replaces the SDK (pending events go with it); never from inside one of the SDK's own handlers.
    static void Install(std::unique_ptr<AdSdk> sdk);
    // Null until Get or Install made one.
    static AdSdk* Installed();

    // The key is the build's secret: implementations never log it or show it anywhere.
    virtual void Initialise(const std::string& sdk_key, const std::string& user_id = "") = 0;
    virtual bool IsInitialised() const = 0;

    virtual void LoadInterstitial(const std::string& unit) = 0;
    virtual bool IsInterstitialReady(const std::string& unit) const = 0;
    // Shows nothing unless an advert is loaded for the unit. Each call ends in exactly one of
    // OnInterstitialDisplayFailed or OnInterstitialHidden.
    virtual void ShowInterstitial(const std::string& unit, const std::string& placement = "") = 0;

    virtual void LoadRewarded(const std::string& unit) = 0;
    virtual bool IsRewardedReady(const std::string& unit) const = 0;
    // As ShowInterstitial; a fully watched advert raises OnRewardedReceivedReward before OnRewardedHidden.
    virtual void ShowRewarded(const std::string& unit, const std::string& placement = "") = 0;

    virtual void CreateBanner(const std::string& unit, BannerPosition position) = 0;
    virtual void ShowBanner(const std::string& unit) = 0;
    virtual void HideBanner(const std::string& unit) = 0;
    virtual void DestroyBanner(const std::string& unit) = 0;

    // Once per frame, before the game's callbacks, with the real frame time: raises the events that are due.
    virtual void Tick(float real_dt) = 0;

    // Adverts that actually went on screen, by kind (the headless runner's "ads").
    int ShownCount(AdKind kind) const { return shown_[size_t(kind)]; }

    // One advert that went on screen: its kind and the placement it was shown for (the game passes the
    // moment of play, "death" or "interval"). A stand-in is the game's own panel, shown in place of an advert
    // in development builds; it does not count in ShownCount.
    struct ShownAdvert {
        AdKind kind;
        std::string placement;
        bool stand_in = false;
    };
    // Oldest first; at most MaxShownRecord entries, later ones are counted but not listed.
    const std::vector<ShownAdvert>& ShownAdverts() const { return shown_list_; }
    static constexpr size_t MaxShownRecord = 1000;
    void NoteStandIn(AdKind kind, std::string placement) { Note(kind, std::move(placement), true); }

    Event<> OnInitialised;
    Event<const std::string&> OnInterstitialLoaded;
    Event<const std::string&, const AdError&> OnInterstitialLoadFailed;
    Event<const std::string&> OnInterstitialDisplayed;
    Event<const std::string&, const AdError&> OnInterstitialDisplayFailed;
    Event<const std::string&> OnInterstitialHidden;
    Event<const std::string&> OnRewardedLoaded;
    Event<const std::string&, const AdError&> OnRewardedLoadFailed;
    Event<const std::string&> OnRewardedDisplayed;
    Event<const std::string&, const AdError&> OnRewardedDisplayFailed;
    Event<const std::string&> OnRewardedHidden;
    Event<const std::string&, const AdReward&> OnRewardedReceivedReward;
    Event<const std::string&> OnBannerLoaded;
    Event<const std::string&, const AdError&> OnBannerLoadFailed;

protected:
    void CountShown(AdKind kind, std::string placement = "") {
        ++shown_[size_t(kind)];
        Note(kind, std::move(placement), false);
    }

private:
    void Note(AdKind kind, std::string placement, bool stand_in) {
        if (shown_list_.size() < MaxShownRecord) shown_list_.push_back({kind, std::move(placement), stand_in});
    }
    std::array<int, 3> shown_{};
    std::vector<ShownAdvert> shown_list_;
};

}  // namespace vantrel

VANTREL_ENUM_NAMES(vantrel::BannerPosition, "TopLeft", "TopCenter", "TopRight", "Centered", "BottomLeft",
                   "BottomCenter", "BottomRight");
VANTREL_ENUM_NAMES(vantrel::AdKind, "interstitial", "rewarded", "banner");
