/*
 * Drives the local ad SDK through a headless world and compares the events it raises with an
 * expected list. The fixture subscribes one note function to the SDK's events, so a test starts
 * the SDK with options, initialises it, calls into it, runs frames and takes what was heard. Calls
 * that may cause events go through Call, which raises a flag; note fails the test if an event
 * arrives while the flag is up. Time moves by running frames, so a delay is checked by stopping
 * just before and just after it ends.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/AdSdk.h"
#include "platform/ads/LocalAdSdk.h"
#include "platform/base/Log.h"
#include "platform/automation/DumpSections.h"
#include "platform/automation/EngineDumpSections.h"
#include "platform/headless/World.h"
#include "platform/system/Services.h"
#include "platform/system/Settings.h"
#include "platform/time/Time.h"

namespace vantrel {
namespace {

// Installs a local SDK in a fresh world and services and writes down every event it raises, checking each one arrives on
// the game thread and outside any call into the SDK.
class LocalAds : public ::testing::Test {
protected:
    // Must come before anything else in a test, since sdk is null until then. The installed SDK is
    // owned by AdSdk; the fixture keeps a plain pointer of the concrete type to reach calls such
    // as Close and ShownCount.
    void Start(LocalAdOptions options) {
        AdSdk::Install(std::make_unique<LocalAdSdk>(std::move(options)));
        sdk = static_cast<LocalAdSdk*>(&AdSdk::Get());
        auto note = [this](std::string what) {
            EXPECT_FALSE(in_call) << what << " was raised inside the call that caused it";
            EXPECT_EQ(std::this_thread::get_id(), game_thread) << what;
            events.push_back(std::move(what));
        };
        // These two build handlers that prefix the unit with an event name: unit("loaded") writes
        // "loaded u0" for u0, and failed("load_failed") writes "load_failed u1 -2" for u1 with
        // code -2. They capture note by value because the handlers outlive this function's locals.
        auto unit = [note](const char* name) {
            return [note, name](const std::string& u) { note(Str(name, " ", u)); };
        };
        auto failed = [note](const char* name) {
            return [note, name](const std::string& u, const AdError& e) {
                note(Str(name, " ", u, " ", e.code));
            };
        };
        subs += sdk->OnInitialised.Subscribe([note] { note("initialised"); });
        subs += sdk->OnInterstitialLoaded.Subscribe(unit("loaded"));
        subs += sdk->OnInterstitialLoadFailed.Subscribe(failed("load_failed"));
        subs += sdk->OnInterstitialDisplayed.Subscribe(unit("displayed"));
        subs += sdk->OnInterstitialDisplayFailed.Subscribe(failed("display_failed"));
        subs += sdk->OnInterstitialHidden.Subscribe(unit("hidden"));
        subs += sdk->OnRewardedLoaded.Subscribe(unit("r_loaded"));
        subs += sdk->OnRewardedLoadFailed.Subscribe(failed("r_load_failed"));
        subs += sdk->OnRewardedDisplayed.Subscribe(unit("r_displayed"));
        subs += sdk->OnRewardedDisplayFailed.Subscribe(failed("r_display_failed"));
        subs += sdk->OnRewardedHidden.Subscribe(unit("r_hidden"));
        subs += sdk->OnRewardedReceivedReward.Subscribe([note](const std::string& u, const AdReward& r) {
            note(Str("reward ", u, " ", r.label, " ", r.amount));
        });
        subs += sdk->OnBannerLoaded.Subscribe(unit("b_loaded"));
        subs += sdk->OnBannerLoadFailed.Subscribe(failed("b_load_failed"));
    }
    // Calls into the SDK go through here, so an event raised from inside one is caught.
    template <class F>
    void Call(F f) {
        in_call = true;
        f(*sdk);
        in_call = false;
    }
    // Empties the list as it hands it over, so a check sees just the events since the previous
    // Take.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    // The event is not raised inside the call, so a frame has to run before it arrives. Taking it
    // here lets the test start from an empty list.
    void Initialise() {
        Call([](LocalAdSdk& s) { s.Initialise("key"); });
        world.RunFrame();
        ASSERT_EQ(Take(), std::vector<std::string>{"initialised"});
    }

    // The test's own device: its SDK goes with it, after the world and the subscriptions.
    Services services;
    World world{WorldOptions{}, &services};
    LocalAdSdk* sdk = nullptr;
    SubscriptionSet subs;
    std::vector<std::string> events;
    bool in_call = false;
    std::thread::id game_thread = std::this_thread::get_id();
};

using Events = std::vector<std::string>;

// The early request fails without using up a word of the pattern: u0 still gets the first "ok".
// The space before the first "fail" shows that words are trimmed.
TEST_F(LocalAds, LoadsAfterTheDelayFollowingTheFailurePattern) {
    Start({.load_seconds = 1, .load_pattern = "ok, fail,ok,fail"});
    Call([](LocalAdSdk& s) { s.LoadInterstitial("early"); });
    world.RunFrame();
    EXPECT_EQ(Take(), Events{Str("load_failed early ", LocalAdSdk::ErrorNotInitialised)});
    Initialise();
    Call([](LocalAdSdk& s) {
        for (const char* u : {"u0", "u1", "u2", "u3"}) s.LoadInterstitial(u);
        s.LoadInterstitial("u0");  // already in flight: no second outcome
    });
    // The two runs stop at 0.95 s and 1.05 s, either side of the 1 s load time. The four outcomes
    // come in the order of the requests, and the repeated u0 adds no fifth.
    world.RunSeconds(0.95);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(sdk->IsInterstitialReady("u0"));
    world.RunSeconds(0.1);
    EXPECT_EQ(Take(), (Events{"loaded u0", "load_failed u1 -2", "loaded u2", "load_failed u3 -2"}));
    EXPECT_TRUE(sdk->IsInterstitialReady("u0"));
    EXPECT_FALSE(sdk->IsInterstitialReady("u1"));
    EXPECT_FALSE(sdk->IsRewardedReady("u0"));  // units are per kind
}

// With the time scale at 0 the game clock stands still, so the advert can close only if its
// countdown uses unscaled time.
TEST_F(LocalAds, InterstitialClosesByItselfOnRealTimeWhileTheGameIsPaused) {
    Start({.load_seconds = 0.5, .display_seconds = 2});
    Initialise();
    Call([](LocalAdSdk& s) { s.LoadInterstitial("i"); });
    world.RunSeconds(0.55);
    EXPECT_EQ(Take(), Events{"loaded i"});
    Time::SetTimeScale(0);
    Call([](LocalAdSdk& s) { s.ShowInterstitial("i", "death"); });
    ASSERT_TRUE(sdk->showing());
    EXPECT_EQ(sdk->showing()->placement, "death");
    EXPECT_FALSE(sdk->IsInterstitialReady("i"));  // used up
    world.RunFrame();
    EXPECT_EQ(Take(), Events{"displayed i"});
    world.RunSeconds(1.9);
    EXPECT_TRUE(sdk->showing());
    // At 60 frames a second, one frame plus 1.9 s is 1 + 114 = 115 frames, which leaves 2 - 1.917
    // = 0.083 s. The next 0.15 s is 9 frames and takes the advert past its end.
    EXPECT_NEAR(sdk->showing()->time_left, 2 - 115 / 60.0, 1e-4);
    world.RunSeconds(0.15);
    EXPECT_EQ(Take(), Events{"hidden i"});
    EXPECT_FALSE(sdk->showing());
    EXPECT_EQ(sdk->ShownCount(AdKind::Interstitial), 1);
}

// The advert lasts 1 s and stays up until Close. Closing after 1.5 s counts as watched and pays
// the reward; closing after 0.5 s does not. The same unit is loaded again for the second round
// because a show uses it up.
TEST_F(LocalAds, RewardComesOnlyForAWatchedAdvertAndBeforeItIsHidden) {
    Start({.load_seconds = 0, .display_seconds = 1, .close_by_itself = false});
    Initialise();
    for (bool watch : {true, false}) {
        Call([](LocalAdSdk& s) { s.LoadRewarded("r"); });
        world.RunFrames(2);
        ASSERT_TRUE(sdk->IsRewardedReady("r"));
        Call([](LocalAdSdk& s) { s.ShowRewarded("r"); });
        world.RunSeconds(watch ? 1.5 : 0.5);
        EXPECT_TRUE(sdk->showing()) << "waits for the close button";
        Call([](LocalAdSdk& s) { s.Close(); });
        world.RunFrame();
        // In "reward r reward 1" the first word comes from the fixture, r is the unit, and the
        // second "reward" and the 1 are the label and the amount.
        Events expected = watch ? Events{"r_loaded r", "r_displayed r", "reward r reward 1", "r_hidden r"}
                                : Events{"r_loaded r", "r_displayed r", "r_hidden r"};
        EXPECT_EQ(Take(), expected) << watch;
    }
}

// Random use of the SDK: whatever happens, nothing unloaded goes on screen and every show ends exactly once.
TEST_F(LocalAds, EveryShowEndsInExactlyOneOfFailedOrHidden) {
    Start({.load_seconds = 0.3,
           .load_pattern = "ok,fail,ok",
           .show_pattern = "ok,ok,fail",
           .display_seconds = 0.4});
    Initialise();
    // The fixed seed gives the same sequence of steps on each run, so a failure can be repeated.
    std::mt19937 rng(3);
    const std::string units[] = {"a", "b"};
    int shows = 0, unready_shows = 0;
    for (int step = 0; step < 600; ++step) {
        const std::string& u = units[rng() % 2];
        bool rewarded = rng() % 2;
        switch (rng() % 5) {
            case 0:
                Call([&](LocalAdSdk& s) { rewarded ? s.LoadRewarded(u) : s.LoadInterstitial(u); });
                break;
            case 1: {
                bool ready = rewarded ? sdk->IsRewardedReady(u) : sdk->IsInterstitialReady(u);
                // An advert may already be up when an unloaded one is asked for. The check below
                // therefore compares before with after instead of expecting an empty screen.
                auto before = sdk->showing();
                Call([&](LocalAdSdk& s) { rewarded ? s.ShowRewarded(u) : s.ShowInterstitial(u); });
                ++shows;
                if (!ready) {
                    ++unready_shows;
                    EXPECT_EQ(bool(sdk->showing()), bool(before)) << "an unloaded advert went on screen";
                }
                break;
            }
            case 2:
                Call([](LocalAdSdk& s) { s.Close(); });
                break;
            // Two of the five values land here, so about 40% of the steps let 0 to 19 frames pass;
            // the others act with no time between them.
            default:
                world.RunFrames(int(rng() % 20));
                break;
        }
    }
    // Runs well past the 0.4 s display time, so that a show still on screen has ended before the
    // events are counted.
    world.RunSeconds(2);
    int ends = 0, displayed = 0;
    for (const std::string& e : Take()) {
        // The searches also match the rewarded events, whose names add "r_" in front.
        // "display_failed" does not contain "displayed", so a failed show is not counted as a
        // displayed one.
        if (e.find("hidden") != std::string::npos || e.find("display_failed") != std::string::npos) ++ends;
        if (e.find("displayed") != std::string::npos) ++displayed;
    }
    // About one step in five is a show, some 120 in all. This bound and the one on displayed keep
    // the test from passing because hardly anything happened.
    EXPECT_GT(shows, 50);
    EXPECT_EQ(ends, shows);
    EXPECT_GT(displayed, 5);
    // Shows of unloaded units can't be displayed, and the "fail" in the show pattern may stop a
    // loaded one too, so this is an upper bound and not an equality.
    EXPECT_LE(displayed, shows - unready_shows);
    EXPECT_EQ(displayed, sdk->ShownCount(AdKind::Interstitial) + sdk->ShownCount(AdKind::Rewarded));
    EXPECT_FALSE(sdk->showing());
}

// ShowBanner comes before the load is done, so the request has to be remembered and carried out
// when the advert arrives. The pattern gives "ok" to top and "fail" to bottom, in the order they
// were created.
TEST_F(LocalAds, BannerShowsOnceLoadedAndCountsEachAppearance) {
    Start({.load_seconds = 1, .load_pattern = "ok,fail"});
    Initialise();
    Call([](LocalAdSdk& s) {
        s.CreateBanner("top", BannerPosition::TopCenter);
        s.ShowBanner("top");
        s.CreateBanner("bottom", BannerPosition::BottomCenter);
    });
    // Banners come sorted by unit, so "bottom" is at 0 and "top" at 1.
    EXPECT_FALSE(sdk->Banners()[1].visible);
    world.RunSeconds(1.05);
    EXPECT_EQ(Take(), (Events{"b_loaded top", "b_load_failed bottom -2"}));
    auto banners = sdk->Banners();  // by unit name
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_EQ(banners[1].unit, "top");
    EXPECT_TRUE(banners[1].visible);
    EXPECT_EQ(banners[1].position, BannerPosition::TopCenter);
    Call([](LocalAdSdk& s) {
        s.HideBanner("top");
        s.ShowBanner("top");
        s.ShowBanner("top");
        s.DestroyBanner("bottom");
    });
    // The first appearance came with the load and the second with the show after the hide. The
    // last ShowBanner finds the banner already visible and adds nothing.
    EXPECT_EQ(sdk->ShownCount(AdKind::Banner), 2);
    EXPECT_EQ(sdk->Banners().size(), 1u);
    Log::Capture cap;
    Call([](LocalAdSdk& s) { s.ShowBanner("never-made"); });
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
}

// Passes the key through the settings and through Initialise, twice, then provokes warnings with
// bad options, empty units and a unit that was not loaded, since messages about failures are where
// a key could slip out.
TEST_F(LocalAds, TheSdkKeyNeverReachesTheLogOrTheDumps) {
    const std::string key =
        "Zk3_q9-SECRETKEY-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_0123";
    Log::Capture cap;
    ASSERT_TRUE(
        Settings::LoadText(Str(R"({"app_identifier": "a.b.c", "ads": {"sdk_key": ")", key,
                               R"(", "local": {"load_pattern": "ok,bogus,fail", "load_seconds": "x"}}})")));
    Start(LocalAdOptions::FromSettings());
    Call([&](LocalAdSdk& s) {
        s.Initialise(Settings::GetString(Settings::AdSdkKey), "player-1");
        s.Initialise(key);
    });
    world.RunFrame();
    Call([](LocalAdSdk& s) {
        s.LoadInterstitial("");
        s.LoadRewarded("r");
        s.ShowInterstitial("nothing");
        s.CreateBanner("", BannerPosition::Centered);
    });
    world.RunSeconds(3);
    Json dump = Json::object();
    DumpSections dumps;
    AddEngineDumpSections(dumps);
    dumps.WriteAll(dump);
    EXPECT_GE(cap.Count(LogLevel::Warning), 2);  // the bad pattern word, the empty unit
    // Searching for a piece from inside the key also catches a shortened copy that still holds
    // that piece, which a search for the whole key would miss.
    for (const LogLine& line : cap.lines())
        EXPECT_EQ(line.text.find("SECRETKEY"), std::string::npos) << line.text;
    EXPECT_EQ(dump.dump().find("SECRETKEY"), std::string::npos);
    // Nothing was displayed in this test, so the counts are zero and the list is empty. Comparing
    // the whole section also fails if a new entry appears in it.
    EXPECT_EQ(dump["ads"],
              (Json{{"interstitial", 0}, {"rewarded", 0}, {"banner", 0}, {"shown", Json::array()}}));
    // Puts settings without the ads block in place of those made for this test.
    Settings::LoadText(R"({"app_identifier": "a.b.c"})");
}

}  // namespace
}  // namespace vantrel
