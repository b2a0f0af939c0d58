/*
 * Checks when adverts appear, what they do to the game's pause and sound, and which callbacks they
 * run, using a local SDK with fixed timings. Boot installs that SDK and loads a small scene whose
 * ads manager picks it up; Settle then leaves time for the first adverts to load. World seconds
 * keep running while an advert holds the time scale at 0, so a test can wait for it to close. The
 * SDK, the volume and the time scale are global to the process, which is why Tidy has to follow
 * each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameAutomation.h"
#include "core/MainConroller.h"
#include "core/StaticData.h"
#include "platform/ads/LocalAdSdk.h"
#include "platform/audio/AudioListener.h"
#include "platform/base/Log.h"
#include "platform/content/SceneBuilder.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/system/Application.h"
#include "platform/system/Settings.h"
#include "platform/time/Time.h"
#include "platform/ui/EventSystem.h"
#include "services/OrboAdsManager.h"
#include "tests/player/PlayerFixture.h"

namespace vantrel {
namespace {

// The game-scene controller with what it needs to pay rewards, the shipped ads manager and a dispatcher.
constexpr const char* AdsScene = R"({"objects": [
  {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
  {"id": "controller", "name": "Controller", "components": [{"type": "MainConroller", "pull": "pool",
    "popup": "line", "gold": "gold", "lose_screen": "lose"}]},
  {"id": "pool", "name": "Pool", "components": [{"type": "MonoPull"}], "children": [
    {"name": "Popup", "children": [{"template": "InGamePopup", "active": false}]}]},
  {"name": "Sounder", "components": [{"type": "Sounder"}]},
  {"id": "line", "name": "Line", "active": false, "components": [{"type": "Text"},
    {"type": "PopupInfo", "label": "line"}]},
  {"id": "gold", "name": "Gold", "components": [{"type": "Text"}]},
  {"id": "lose", "name": "Lose", "active": false},
  {"template": "AdsManager"}
]})";

// Each pattern lists the outcomes of successive attempts, separated by commas. A load is answered
// after half a second and an advert stays up for two, and the waits in the tests below are chosen
// around these two figures.
LocalAdOptions QuickAds(std::string load_pattern = "ok", std::string show_pattern = "ok") {
    LocalAdOptions o;
    o.load_seconds = 0.5;
    o.display_seconds = 2;
    o.load_pattern = std::move(load_pattern);
    o.show_pattern = std::move(show_pattern);
    return o;
}

// Each advert that went on screen, as "kind moment" (a stand-in panel marked "fake").
std::vector<std::string> Shown() {
    Json dump = Json::object();
    // The temporary GameAutomation is built anew for each call, so the list of shown adverts is
    // kept elsewhere and is not lost between calls.
    GameAutomation().dumps.WriteAll(dump);
    std::vector<std::string> out;
    for (const Json& ad : dump["ads"]["shown"])
        out.push_back(ad["kind"].get<std::string>() + " " + ad["moment"].get<std::string>() +
                      (ad.contains("stand_in") ? " fake" : ""));
    return out;
}

using Moments = std::vector<std::string>;

// Puts back what an advert may have left changed in the process.
void Tidy() {
    AdSdk::Install(nullptr);
    AudioListener::SetVolume(1);
    Time::SetTimeScale(1);
}

class AdsManagerTest : public PlayerFixture {
protected:
    // The settings are read afresh for each test, since one of the tests replaces them.
    void SetUp() override {
        PlayerFixture::SetUp();
        Settings::Load();
    }
    // The base goes first, so whatever it takes down still finds the SDK installed; Tidy removes
    // it afterwards.
    void TearDown() override {
        PlayerFixture::TearDown();
        Tidy();
    }
    // The order matters: the SDK and the mission number have to be in place before the scene
    // loads, because its objects start using them from then on. Mission 0 is survival.
    OrboAdsManager& Boot(LocalAdOptions options = QuickAds(), int mission = 0) {
        AdSdk::Install(std::make_unique<LocalAdSdk>(std::move(options)));
        StaticData::MissionLevel = mission;
        Load(AdsScene);
        // An EXPECT and not an ASSERT, because the fatal form returns without a value and cannot
        // be used in a function that returns a reference.
        EXPECT_TRUE(OrboAdsManager::Instance);
        return *OrboAdsManager::Instance;
    }
    static bool Paused() { return Time::timeScale() == 0; }
    static bool Muted() { return AudioListener::volume() == 0; }
    static MainConroller& Controller() { return *MainConroller::Instance; }
    // Lets the SDK initialise and load both kinds.
    void Settle() { world->RunSeconds(1); }
};

TEST_F(AdsManagerTest, InterstitialPausesAndMutesUntilClosedOrFailedThenLoadsAnother) {
    // The second show fails to display.
    OrboAdsManager& ads = Boot(QuickAds("ok", "ok,fail"));
    EXPECT_FALSE(OrboAdsManager::IsAvailableInterstitial()) << "nothing before the SDK is up";
    Settle();
    ASSERT_TRUE(OrboAdsManager::IsAvailableInterstitial());
    ASSERT_TRUE(OrboAdsManager::IsAvailableRewarded());

    int completed = 0;
    ads.ShowInterstitial([&] { ++completed; }, "death");
    EXPECT_TRUE(Paused());
    EXPECT_TRUE(Muted());
    EXPECT_FALSE(ads.IsAvailableInterstitialAds()) << "used up";
    world->RunSeconds(1.5);
    EXPECT_TRUE(Paused()) << "still on screen";
    EXPECT_TRUE(Muted());
    EXPECT_EQ(completed, 0);
    // 2.5 s after the show the two-second advert is gone. The next load began when it closed, so
    // the 0.7 s run further down safely exceeds the half second it needs.
    world->RunSeconds(1);
    EXPECT_FALSE(Paused()) << "closed";
    EXPECT_FALSE(Muted());
    EXPECT_EQ(completed, 1);
    world->RunSeconds(0.7);
    EXPECT_TRUE(ads.IsAvailableInterstitialAds()) << "another one loaded";

    ads.ShowInterstitial([&] { ++completed; }, "mission");
    EXPECT_TRUE(Paused());
    world->RunFrames(2);
    EXPECT_FALSE(Paused()) << "a failed display ends the pause";
    EXPECT_FALSE(Muted());
    EXPECT_EQ(completed, 1) << "and runs no action";
    world->RunSeconds(0.7);
    EXPECT_TRUE(ads.IsAvailableInterstitialAds());
    // The second advert never reached the screen, so it is not listed although it was asked for.
    EXPECT_EQ(Shown(), (Moments{"interstitial death"}));
}

TEST_F(AdsManagerTest, NothingLoadedChangesNothingAndLoadFailuresRetryEveryThreeSeconds) {
    // Interstitial and rewarded loads take turns in the pattern: the third interstitial load succeeds.
    OrboAdsManager& ads = Boot(QuickAds("fail,fail,fail,fail,ok,fail"));
    world->RunFrame();
    int completed = 0;
    // With nothing loaded the call does not pause, does not mute and drops the action; the action
    // is not kept for a later advert either.
    ads.ShowInterstitial([&] { ++completed; }, "death");
    EXPECT_FALSE(Paused());
    EXPECT_FALSE(Muted());
    world->RunSeconds(1);
    EXPECT_EQ(completed, 0);
    // Requests at 0, 3.5 and 7 s, each answered half a second later.
    world->RunSeconds(6.3);
    EXPECT_FALSE(ads.IsAvailableInterstitialAds());
    world->RunSeconds(0.4);
    EXPECT_TRUE(ads.IsAvailableInterstitialAds());
    EXPECT_FALSE(ads.IsAvailableRewardedAds());
    // The retry is scheduled by method name, so this string has to match the name of the manager's
    // method.
    EXPECT_TRUE(ads.IsInvoking("LoadMaxRewardedAd")) << "the rewarded advert keeps trying";
}

TEST_F(AdsManagerTest, RewardedAdvertWatchedToTheEndRunsBothActionsRewardFirst) {
    OrboAdsManager& ads = Boot();
    Settle();
    std::vector<std::string> order;
    ads.ShowRewarded([&] { order.push_back("reward"); }, [&] { order.push_back("closed"); }, "test");
    EXPECT_TRUE(Paused());
    world->RunSeconds(2.5);
    EXPECT_EQ(order, (std::vector<std::string>{"reward", "closed"}));
    EXPECT_FALSE(Paused());
    EXPECT_FALSE(Muted());
}

TEST_F(AdsManagerTest, DevelopmentBuildShowsItsOwnPanelAndRunsTheActionAtOnce) {
    // Switched on before Boot, so the manager sees a development build from its very start.
    Application::OverrideDevelopmentBuild(true);
    OrboAdsManager& ads = Boot();
    Settle();
    ASSERT_TRUE(ads.adCanvasGO && ads.fakeAdevertText && ads.fakeAdevertButton);
    EXPECT_FALSE(ads.adCanvasGO->activeSelf());
    int completed = 0;
    // The panel is no real advert: the action has already run when the call returns, and the game
    // is neither paused nor muted while the panel is up.
    ads.ShowInterstitial([&] { ++completed; }, "mission");
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(ads.adCanvasGO->activeSelf());
    EXPECT_EQ(ads.fakeAdevertText->text, "Interstitial Ads");
    EXPECT_FALSE(Paused());
    EXPECT_FALSE(Muted());
    world->RunFrame();
    ASSERT_TRUE(EventSystem::Click(ads.fakeAdevertButton->gameObject()));
    EXPECT_FALSE(ads.adCanvasGO->activeSelf());

    // Both actions may be null; the panel still shows and is still recorded.
    ads.ShowRewarded(nullptr, nullptr, "test");
    EXPECT_EQ(ads.fakeAdevertText->text, "Rewarded Video Ads");
    EXPECT_EQ(Shown(), (Moments{"interstitial mission fake", "rewarded test fake"}));
    EXPECT_EQ(AdSdk::Get().ShownCount(AdKind::Interstitial), 0) << "no real advert";
}

// The first manager outlives the scene it came from, and a copy that arrives with a later scene
// has to give way. The copy is already inactive right after the load, before a frame runs, and is
// gone two frames later.
TEST_F(AdsManagerTest, TheFirstManagerSurvivesSceneChangesAndLaterCopiesGo) {
    OrboAdsManager& first = Boot();
    Settle();
    world->engine().ResetActiveScene("menu");
    // Starts before the second load, so errors raised while the copy appears and removes itself
    // are counted too.
    Log::Capture log(LogLevel::Error);
    Load(AdsScene);
    for (const auto& root : world->engine().activeScene().roots())
        for (OrboAdsManager* copy : root->GetComponentsInChildren<OrboAdsManager>(true))
            EXPECT_FALSE(copy->gameObject().activeInHierarchy()) << "the copy's panel never shows";
    world->RunFrames(2);
    EXPECT_EQ(OrboAdsManager::Instance.get(), &first);
    int managers = 0;
    // Both scenes are searched, inactive objects included, because the survivor sits outside the
    // active scene and a leftover copy might merely be switched off.
    for (Scene* scene : {&world->engine().persistentScene(), &world->engine().activeScene()})
        for (const auto& root : scene->roots())
            managers += int(root->GetComponentsInChildren<OrboAdsManager>(true).size());
    EXPECT_EQ(managers, 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    first.ShowInterstitial(nullptr, "death");
    EXPECT_TRUE(Paused()) << "the survivor still serves";
}

// After ShowBanner nothing exists at 1.9 s, and at 2.7 s there is one banner if isNeedBanner is
// set and none otherwise. The flag is set before the call.
TEST_F(AdsManagerTest, TheBannerIsCreatedTwoSecondsAfterShowOnlyWhenWanted) {
    for (bool wanted : {false, true}) {
        SCOPED_TRACE(wanted ? "wanted" : "not wanted");
        NewWorld({.content_root = {}});
        OrboAdsManager& ads = Boot();
        Settle();
        ads.isNeedBanner = wanted;
        ads.ShowBanner();
        world->RunSeconds(1.9);
        // The cast holds because Boot installed a plain LocalAdSdk.
        auto& sdk = static_cast<LocalAdSdk&>(AdSdk::Get());
        EXPECT_TRUE(sdk.Banners().empty());
        world->RunSeconds(0.8);
        // Fatal on purpose of the index below: with an empty list, reading the first banner would
        // be undefined.
        ASSERT_EQ(sdk.Banners().size(), wanted ? 1u : 0u);
        if (wanted) {
            EXPECT_EQ(sdk.Banners()[0].position, BannerPosition::BottomCenter);
            EXPECT_TRUE(sdk.Banners()[0].visible);
            // Hiding takes the banner out of the SDK's list altogether; it does not just clear its
            // visible flag.
            ads.HideBanner();
            EXPECT_TRUE(sdk.Banners().empty());
        }
        Tidy();
    }
}

// A local SDK that keeps the key it was given.
class KeyKeepingSdk : public LocalAdSdk {
public:
    using LocalAdSdk::LocalAdSdk;
    // Passes the call on after noting the key, since without the real initialisation no advert
    // would load and the test below would have nothing to show.
    void Initialise(const std::string& sdk_key, const std::string& user_id) override {
        key = sdk_key;
        LocalAdSdk::Initialise(sdk_key, user_id);
    }
    std::string key;
};

TEST_F(AdsManagerTest, TheSdkKeyComesFromTheSettingsAndGoesToTheSdkOnly) {
    // The searches below look for a word inside this key. A key without that word would let them
    // pass whatever the dump and the log contain.
    const std::string secret =
        "Qx7_SECRET-KEY-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
    Json settings = *Settings::Get("");
    settings["ads"]["sdk_key"] = secret;
    // The changed copy is loaded back whole, so the other settings, among them the interstitial
    // unit compared at the end, keep their values.
    ASSERT_TRUE(Settings::LoadText(settings.dump()));
    auto sdk = std::make_unique<KeyKeepingSdk>(QuickAds());
    // The SDK is about to be moved into the global slot, and this reference stays good for as long
    // as it is installed there, which is until Tidy.
    KeyKeepingSdk& keeper = *sdk;
    Log::Capture log;
    // Boot is not used here, because it would install its own SDK in place of this one.
    AdSdk::Install(std::move(sdk));
    Load(AdsScene);
    Settle();
    OrboAdsManager::Instance->ShowInterstitial(nullptr, "death");
    world->RunSeconds(3);
    EXPECT_EQ(keeper.key, secret);
    Json dump = Json::object();
    GameAutomation().dumps.WriteAll(dump);
    EXPECT_EQ(dump.dump().find("SECRET"), std::string::npos);
    for (const LogLine& line : log.lines())
        EXPECT_EQ(line.text.find("SECRET"), std::string::npos) << line.text;
    EXPECT_EQ(OrboAdsManager::Instance->maxInterstitialId, Settings::GetString(Settings::AdInterstitialUnit));
}

// A scene without an EventSystem leaves the manager working: the error is logged and adverts load
// all the same.
TEST_F(AdsManagerTest, MissingEventSystemIsLoggedOnly) {
    AdSdk::Install(std::make_unique<LocalAdSdk>(QuickAds()));
    Log::Capture log(LogLevel::Error);
    Load(R"({"objects": [{"template": "AdsManager"}]})");
    world->RunFrame();
    EXPECT_TRUE(log.Contains("It seems that the scene doesn't have EventSystem."));
    world->RunSeconds(1);
    EXPECT_TRUE(OrboAdsManager::IsAvailableInterstitial());
}

TEST_F(AdsManagerTest, SurvivalAdvertsComeEvery240SecondsOfPlayAndOnALevelUp) {
    // Ten frames per second keep the long waits short: 240 s of play are 2400 frames.
    NewWorld({.fps = 10, .content_root = {}});
    Boot(QuickAds(), 0);
    world->RunFrame();
    // The timer starts before the first frame; game time stands still while an advert is up.
    const double start = Time::time();
    // Returns the game time that has passed since start, not the time the world ran. The limit of
    // 5000 frames, 500 s at this rate, ends the loop if no request ever comes.
    auto run_until_request = [&](int count) {
        for (int frames = 0; frames < 5000 && Controller().InterstitialRequests() < count; ++frames)
            world->RunFrame();
        return Time::time() - start;
    };
    EXPECT_NEAR(run_until_request(1), 240, 1e-4);
    EXPECT_TRUE(Paused());
    EXPECT_TRUE(Muted());
    // Two real seconds on screen.
    world->RunSeconds(1.5);
    EXPECT_TRUE(Paused());
    world->RunSeconds(0.7);
    EXPECT_FALSE(Paused());
    EXPECT_FALSE(Muted());
    EXPECT_EQ(Shown(), (Moments{"interstitial interval"}));
    world->RunSeconds(1);  // the next one loads

    StaticData::GoldTotal = 90;
    // From 90 gold the reward of 25 carries the total into the next level. The advert that follows
    // counts as a request of its own but does not restart the 240 s interval, as the check for 480
    // shows.
    Controller().RewardForKill(25);
    EXPECT_EQ(Controller().InterstitialRequests(), 2);
    EXPECT_TRUE(Paused()) << "a level-up in survival";
    world->RunSeconds(2.2);
    EXPECT_FALSE(Paused());
    EXPECT_NEAR(run_until_request(3), 480, 1e-4) << "240 s of play after the first, adverts not counted";
    world->RunSeconds(2.2);
    EXPECT_EQ(Shown(), (Moments{"interstitial interval", "interstitial level-up", "interstitial interval"}));
}

TEST_F(AdsManagerTest, AMissionShowsItsAdvertOnCompletionOnly) {
    NewWorld({.fps = 10, .content_root = {}});
    Boot(QuickAds(), 3);
    StaticData::HigestLevel = 3;
    // Longer than the 240 s interval of survival, so an interval advert would have come by now if
    // missions had one.
    world->RunSeconds(300);
    StaticData::GoldTotal = 90;
    Controller().RewardForKill(25);
    EXPECT_FALSE(Paused()) << "no advert for a level-up in a mission, nor every 240 s";
    Controller().MissionComplete(150);
    EXPECT_TRUE(Paused());
    EXPECT_TRUE(Muted());
    world->RunSeconds(2.2);
    EXPECT_EQ(Time::timeScale(), 1) << "the advert's end resumes the game";
    EXPECT_EQ(Shown(), (Moments{"interstitial mission"}));
}

TEST_F(AdsManagerTest, TheVantrelsDeathShowsAnAdvertOverTheLoseScreen) {
    AdSdk::Install(std::make_unique<LocalAdSdk>(QuickAds()));
    LoadLevel();
    auto prefab = Prefab::LoadAsset("AdsManager");
    ASSERT_TRUE(prefab);
    // The level brings no ads manager of its own, so one is added to it. The SDK was installed
    // before the level loaded, and Settle gives the new manager time to load its adverts.
    SceneBuilder::Instantiate(*prefab, nullptr, nullptr, nullptr);
    Settle();
    Player().TakeDamege(1000, nullptr);
    EXPECT_TRUE(Player().Dead());
    EXPECT_TRUE(Paused());
    EXPECT_TRUE(Muted());
    // Two things hold the game here, the advert and the lose screen. The end of the advert may
    // give back the sound but must not set the time scale to 1; that is left to Restart.
    world->RunSeconds(2.2);
    EXPECT_FALSE(Muted());
    EXPECT_EQ(Shown(), (Moments{"interstitial death"}));
    EXPECT_TRUE(Paused()) << "the lose screen keeps the game paused once the advert is gone";
    MainConroller::Instance->Restart();
    EXPECT_EQ(Time::timeScale(), 1);
}

}  // namespace
}  // namespace vantrel
