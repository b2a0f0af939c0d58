#pragma once
// Our own ad SDK, with no network: adverts "load" after a delay, succeed or fail by a cycling pattern, and
// stay on screen for a set time. Headless runs let an advert close by itself; the desktop draws the showing
// advert full-screen with a close button from showing() and calls Close().
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/AdSdk.h"

namespace vantrel {

struct LocalAdOptions {
    // Real seconds from a load request (or banner creation) to its outcome.
    double load_seconds = 1;
    // Outcomes of successive loads (banners included), cycling: "ok", "fail", "ok,ok,fail" fails every third.
    std::string load_pattern = "ok";
    // Outcomes of successive shows of a loaded advert; a "fail" raises the display-failed event instead.
    std::string show_pattern = "ok";
    // Real seconds an advert stays on screen before it counts as watched.
    double display_seconds = 3;
    // Closes a watched advert by itself (headless); otherwise it waits for Close().
    bool close_by_itself = true;
    AdReward reward{"reward", 1};

    // From the settings' "ads.local" object (keys as the fields above, but not the reward).
    static LocalAdOptions FromSettings();
};

class LocalAdSdk : public AdSdk {
public:
    explicit LocalAdSdk(LocalAdOptions options = {});

    void Initialise(const std::string& sdk_key, const std::string& user_id = "") override;
    bool IsInitialised() const override { return initialised_; }
    void LoadInterstitial(const std::string& unit) override { Load(AdKind::Interstitial, unit); }
    bool IsInterstitialReady(const std::string& unit) const override {
        return Ready(AdKind::Interstitial, unit);
    }
    void ShowInterstitial(const std::string& unit, const std::string& placement = "") override {
        Show(AdKind::Interstitial, unit, placement);
    }
    void LoadRewarded(const std::string& unit) override { Load(AdKind::Rewarded, unit); }
    bool IsRewardedReady(const std::string& unit) const override { return Ready(AdKind::Rewarded, unit); }
    void ShowRewarded(const std::string& unit, const std::string& placement = "") override {
        Show(AdKind::Rewarded, unit, placement);
    }
    void CreateBanner(const std::string& unit, BannerPosition position) override;
    void ShowBanner(const std::string& unit) override;
    void HideBanner(const std::string& unit) override;
    void DestroyBanner(const std::string& unit) override;
    void Tick(float real_dt) override;

    struct Showing {
        AdKind kind;
        std::string unit;
        std::string placement;
        // Until the advert counts as watched; 0 from then on.
        double time_left;
    };
    // The full-screen advert on screen, if any.
    const std::optional<Showing>& showing() const { return showing_; }
    // The player closed the advert: hidden (after the reward, if it was watched) at the next tick.
    void Close();

    struct Banner {
        std::string unit;
        BannerPosition position;
        bool loaded;
        bool visible;  // loaded and asked to show
    };
    std::vector<Banner> Banners() const;

    // Error codes of the events, negative like the device SDKs'.
    static constexpr int ErrorNotInitialised = -1;
    static constexpr int ErrorNoFill = -2;
    static constexpr int ErrorNotReady = -3;
    static constexpr int ErrorAlreadyShowing = -4;
    static constexpr int ErrorDisplay = -5;
    static constexpr int ErrorNoUnit = -6;

private:
    struct Unit {
        bool loading = false;
        bool loaded = false;
    };
    struct BannerState {
        BannerPosition position;
        bool loaded = false;
        bool wanted = false;
        uint64_t generation = 0;
    };
    struct Pending {
        double at;
        uint64_t seq;
        std::function<void()> raise;
    };
    using Key = std::pair<AdKind, std::string>;

    void Load(AdKind kind, const std::string& unit);
    bool Ready(AdKind kind, const std::string& unit) const;
    void Show(AdKind kind, const std::string& unit, const std::string& placement);
    void Finish();
    void Queue(double delay, std::function<void()> raise);
    bool NextOutcome(std::vector<bool>& pattern, size_t& next);
    void RaiseLoaded(AdKind kind, const std::string& unit);
    void RaiseLoadFailed(AdKind kind, const std::string& unit, AdError error);
    void RaiseDisplayFailed(AdKind kind, const std::string& unit, AdError error);
    void WarnUnit(const std::string& unit);

    LocalAdOptions options_;
    std::vector<bool> load_pattern_, show_pattern_;
    size_t next_load_ = 0, next_show_ = 0;
    bool initialised_ = false;
    bool init_requested_ = false;
    bool warned_unit_ = false;
    double clock_ = 0;
    uint64_t seq_ = 0;
    std::vector<Pending> pending_;
    std::map<Key, Unit> units_;
    std::map<std::string, BannerState> banners_;
    std::optional<Showing> showing_;
    bool closing_ = false;
};

}  // namespace vantrel
