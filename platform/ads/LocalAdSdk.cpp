/*
 * Plays the part of an ad SDK inside the process. A request updates its state at once and queues
 * its outcome in pending_ with a due time on clock_; Tick advances that clock and raises what is
 * due. Loads and shows succeed or fail by two repeating patterns. A load marks a unit loaded, Show
 * uses that up and fills showing_, and Tick counts the advert down until Finish queues its closing
 * events.
 */
#include "platform/ads/LocalAdSdk.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/system/Settings.h"

namespace vantrel {
namespace {

// "ok,,fail" gives true, false, as empty words are skipped. Matching is by exact case, so "OK"
// draws a warning and counts as ok.
std::vector<bool> ParsePattern(std::string_view text) {
    std::vector<bool> out;
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view word = text.substr(0, comma);
        while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
        while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
        if (word == "ok" || word == "fail") {
            out.push_back(word == "ok");
        } else if (!word.empty()) {
            Log::Warning(
                Str("local ads: unknown outcome '", word, "' in a pattern (ok or fail); read as ok"));
            out.push_back(true);
        }
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    // NextOutcome indexes the pattern and divides by its size, so it must never be empty.
    if (out.empty()) out.push_back(true);
    return out;
}

// Written so that NaN also becomes 0.
double NonNegative(double v) {
    return v > 0 ? v : 0;
}

}  // namespace

LocalAdOptions LocalAdOptions::FromSettings() {
    LocalAdOptions o;
    o.load_seconds = Settings::GetNumber("ads.local.load_seconds", o.load_seconds);
    o.load_pattern = Settings::GetString("ads.local.load_pattern", o.load_pattern);
    o.show_pattern = Settings::GetString("ads.local.show_pattern", o.show_pattern);
    o.display_seconds = Settings::GetNumber("ads.local.display_seconds", o.display_seconds);
    o.close_by_itself = Settings::GetBool("ads.local.close_by_itself", o.close_by_itself);
    return o;
}

LocalAdSdk::LocalAdSdk(LocalAdOptions options) : options_(std::move(options)) {
    options_.load_seconds = NonNegative(options_.load_seconds);
    options_.display_seconds = NonNegative(options_.display_seconds);
    load_pattern_ = ParsePattern(options_.load_pattern);
    show_pattern_ = ParsePattern(options_.show_pattern);
}

// A zero delay still waits for Tick. The rising seq_ keeps actions with the same due time in the
// order they were queued.
void LocalAdSdk::Queue(double delay, std::function<void()> raise) {
    pending_.push_back({clock_ + delay, ++seq_, std::move(raise)});
}

// Steps through the pattern and wraps round: "ok,fail" gives success, failure, success. Banners
// and full-screen loads share one cursor, so each request moves the load pattern on for both.
bool LocalAdSdk::NextOutcome(std::vector<bool>& pattern, size_t& next) {
    bool ok = pattern[next];
    next = (next + 1) % pattern.size();
    return ok;
}

void LocalAdSdk::WarnUnit(const std::string& unit) {
    if (!unit.empty() || warned_unit_) return;
    warned_unit_ = true;
    Log::Warning("local ads: a request came with an empty ad unit id (missing from the settings?)");
}

void LocalAdSdk::Initialise(const std::string& sdk_key, const std::string&) {
    if (init_requested_) return;
    init_requested_ = true;
    // We only look at whether there is a key; its value goes nowhere.
    if (sdk_key.empty()) Log::Warning("local ads: initialised without an SDK key");
    // Until Tick runs this, loads still fail as not initialised. The flag is set before the event
    // so that handlers can load at once.
    Queue(0, [this] {
        initialised_ = true;
        OnInitialised.Invoke();
    });
}

void LocalAdSdk::RaiseLoaded(AdKind kind, const std::string& unit) {
    if (kind == AdKind::Interstitial)
        OnInterstitialLoaded.Invoke(unit);
    else if (kind == AdKind::Rewarded)
        OnRewardedLoaded.Invoke(unit);
    else
        OnBannerLoaded.Invoke(unit);
}

void LocalAdSdk::RaiseLoadFailed(AdKind kind, const std::string& unit, AdError error) {
    if (kind == AdKind::Interstitial)
        OnInterstitialLoadFailed.Invoke(unit, error);
    else if (kind == AdKind::Rewarded)
        OnRewardedLoadFailed.Invoke(unit, error);
    else
        OnBannerLoadFailed.Invoke(unit, error);
}

// Any kind but Interstitial is reported as rewarded, so banners must not be sent here.
void LocalAdSdk::RaiseDisplayFailed(AdKind kind, const std::string& unit, AdError error) {
    if (kind == AdKind::Interstitial)
        OnInterstitialDisplayFailed.Invoke(unit, error);
    else
        OnRewardedDisplayFailed.Invoke(unit, error);
}

void LocalAdSdk::Load(AdKind kind, const std::string& unit) {
    WarnUnit(unit);
    if (unit.empty()) {
        Queue(0, [this, kind, unit] { RaiseLoadFailed(kind, unit, {ErrorNoUnit, "no ad unit id"}); });
        return;
    }
    if (!initialised_) {
        Queue(0, [this, kind, unit] {
            RaiseLoadFailed(kind, unit, {ErrorNotInitialised, "SDK not initialised"});
        });
        return;
    }
    Unit& u = units_[{kind, unit}];
    // One outcome per request in flight; a loaded advert just reports itself loaded again.
    if (u.loading) return;
    if (u.loaded) {
        Queue(0, [this, kind, unit] { RaiseLoaded(kind, unit); });
        return;
    }
    u.loading = true;
    // Drawn now rather than when the load ends, so outcomes follow the order of requests.
    const bool ok = NextOutcome(load_pattern_, next_load_);
    Queue(options_.load_seconds, [this, kind, unit, ok] {
        Unit& v = units_[{kind, unit}];
        // The state is settled before the event, so a handler can show the advert, or load again
        // after a failure, right away.
        v.loading = false;
        v.loaded = ok;
        if (ok)
            RaiseLoaded(kind, unit);
        else
            RaiseLoadFailed(kind, unit, {ErrorNoFill, "no fill"});
    });
}

bool LocalAdSdk::Ready(AdKind kind, const std::string& unit) const {
    auto it = units_.find({kind, unit});
    return initialised_ && it != units_.end() && it->second.loaded;
}

void LocalAdSdk::Show(AdKind kind, const std::string& unit, const std::string& placement) {
    auto fail = [&](AdError error) {
        Queue(0, [this, kind, unit, error] { RaiseDisplayFailed(kind, unit, error); });
    };
    // Neither of these refusals uses up a loaded advert or an entry of the show pattern.
    if (showing_) return fail({ErrorAlreadyShowing, "another advert is on screen"});
    if (!Ready(kind, unit)) return fail({ErrorNotReady, "no advert loaded"});
    // Showing uses the advert up, whether it makes it to the screen or not.
    units_[{kind, unit}].loaded = false;
    if (!NextOutcome(show_pattern_, next_show_)) return fail({ErrorDisplay, "the advert failed to display"});
    // Set during the call, not with the queued event, so a second show in the same frame is
    // refused as already showing.
    showing_ = Showing{kind, unit, placement, options_.display_seconds};
    closing_ = false;
    Queue(0, [this, kind, unit, placement] {
        CountShown(kind, placement);
        if (kind == AdKind::Interstitial)
            OnInterstitialDisplayed.Invoke(unit);
        else
            OnRewardedDisplayed.Invoke(unit);
    });
}

// Only leaves a request for the next Tick. With nothing on screen it is dropped, so it cannot
// close a later advert.
void LocalAdSdk::Close() {
    if (showing_) closing_ = true;
}

// Needs showing_ to be set. It is emptied before the events go out, so a handler of the hidden
// event can show another advert.
void LocalAdSdk::Finish() {
    Showing done = std::move(*showing_);
    showing_.reset();
    closing_ = false;
    // Tick clamps the time at 0. A 5 second advert closed after 3 has 2 left and earns no reward.
    const bool watched = done.time_left <= 0;
    AdReward reward = options_.reward;
    Queue(0, [this, done, watched, reward] {
        if (done.kind == AdKind::Interstitial) {
            OnInterstitialHidden.Invoke(done.unit);
            return;
        }
        if (watched) OnRewardedReceivedReward.Invoke(done.unit, reward);
        OnRewardedHidden.Invoke(done.unit);
    });
}

void LocalAdSdk::CreateBanner(const std::string& unit, BannerPosition position) {
    WarnUnit(unit);
    BannerState& b = banners_[unit];
    b = BannerState{position, false, false, b.generation + 1};
    if (!initialised_ || unit.empty()) {
        AdError error = unit.empty() ? AdError{ErrorNoUnit, "no ad unit id"}
                                     : AdError{ErrorNotInitialised, "SDK not initialised"};
        Queue(0, [this, unit, error] { RaiseLoadFailed(AdKind::Banner, unit, error); });
        return;
    }
    const bool ok = NextOutcome(load_pattern_, next_load_);
    const uint64_t generation = b.generation;
    Queue(options_.load_seconds, [this, unit, ok, generation] {
        auto it = banners_.find(unit);
        // Destroyed or created anew meanwhile: this outcome belongs to a banner that is gone.
        if (it == banners_.end() || it->second.generation != generation) return;
        it->second.loaded = ok;
        if (!ok) return RaiseLoadFailed(AdKind::Banner, unit, {ErrorNoFill, "no fill"});
        // A banner counts as shown once it is both wanted and loaded. This covers a ShowBanner
        // that came before the load ended; ShowBanner itself covers the other order.
        if (it->second.wanted) CountShown(AdKind::Banner);
        RaiseLoaded(AdKind::Banner, unit);
    });
}

void LocalAdSdk::ShowBanner(const std::string& unit) {
    auto it = banners_.find(unit);
    if (it == banners_.end()) {
        Log::Warning(Str("local ads: banner '", unit, "' was never created"));
        return;
    }
    // Tests the old wanted value, so repeated calls count once, while showing again after
    // HideBanner counts anew.
    if (!it->second.wanted && it->second.loaded) CountShown(AdKind::Banner);
    it->second.wanted = true;
}

void LocalAdSdk::HideBanner(const std::string& unit) {
    if (auto it = banners_.find(unit); it != banners_.end()) it->second.wanted = false;
}

void LocalAdSdk::DestroyBanner(const std::string& unit) {
    banners_.erase(unit);
}

std::vector<LocalAdSdk::Banner> LocalAdSdk::Banners() const {
    std::vector<Banner> out;
    for (auto& [unit, b] : banners_) out.push_back({unit, b.position, b.loaded, b.loaded && b.wanted});
    return out;
}

// Negative or NaN frame times count as 0. The advert on screen is handled before pending_ is
// gathered, so a hidden event queued by Finish goes out in this same tick.
void LocalAdSdk::Tick(float real_dt) {
    clock_ += real_dt > 0 ? real_dt : 0;
    if (showing_) {
        showing_->time_left = std::max(0.0, showing_->time_left - (real_dt > 0 ? real_dt : 0));
        if (closing_ || (options_.close_by_itself && showing_->time_left <= 0)) Finish();
    }
    // Only what is due now; what the handlers start waits for the next tick, so a zero delay cannot spin.
    std::vector<Pending> due;
    std::erase_if(pending_, [&](Pending& p) {
        if (p.at > clock_ + 1e-9) return false;
        due.push_back(std::move(p));
        return true;
    });
    // Sorts by due time, then by queueing order. With a display time of 0 and closing by itself,
    // displayed and hidden fall due in one tick, and displayed still comes first.
    std::sort(due.begin(), due.end(),
              [](const Pending& a, const Pending& b) { return a.at != b.at ? a.at < b.at : a.seq < b.seq; });
    for (Pending& p : due) p.raise();
}

}  // namespace vantrel
