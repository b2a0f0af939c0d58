#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/InGamePopup.h"
#include "core/MainConroller.h"
#include "core/MonoPull.h"
#include "core/PopupInfo.h"
#include "core/StaticData.h"
#include "core/TestUI.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/input/TouchControls.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/rate/RatePrompt.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/system/Application.h"
#include "platform/time/Time.h"
#include "platform/ui/Text.h"
#include "tests/core/ShellFixture.h"
#include "tests/platform/TempContent.h"

namespace vantrel {

// Stands in for the tutorial: counts the "Show" it is sent.
class TutorialShowProbe : public Component {
public:
    int shows = 0;
    void Messages(MessageTable& m) override {
        // The unary plus turns the captureless lambda into a plain function pointer. The handler
        // receives the probe as its argument, so it has nothing to capture.
        m("Show", +[](TutorialShowProbe& p) { ++p.shows; });
    }
};
// ControllerScene names this type as a string, so it has to be registered before the scene text
// can create one.
VANTREL_COMPONENT(TutorialShowProbe);

namespace {

// The controller with the parts of the game scene it drives, and a player object turned to face +X.
constexpr const char* ControllerScene = R"({"objects": [
  {"id": "controller", "name": "Controller", "components": [{"type": "MainConroller", "pull": "pool",
    "popup": "line", "gold": "gold", "MCR": "touch", "tutorialObj": "tutorial", "lose_screen": "lose"}]},
  {"id": "pool", "name": "Pool", "components": [{"type": "MonoPull"}], "children": [
    {"name": "Popup", "children": [
      {"template": "InGamePopup", "active": false}, {"template": "InGamePopup", "active": false}]}]},
  {"name": "Sounder", "components": [{"type": "Sounder"}]},
  {"id": "line", "name": "Line", "active": false, "components": [{"type": "Text"},
    {"type": "PopupInfo", "label": "line"}]},
  {"id": "gold", "name": "Gold", "components": [{"type": "Text", "text": "?"}]},
  {"id": "touch", "name": "Touch", "components": [{"type": "TouchControls"}]},
  {"id": "tutorial", "name": "Tutorial", "components": [{"type": "TutorialShowProbe"}]},
  {"id": "lose", "name": "Lose", "active": false},
  {"name": "Player", "tag": "Player", "position": [10, 0, 5], "rotation": [0, 90, 0]}
]})";

// Sets the kind tag together with the value, so the argument is marked as a bool. It carries the
// parameter of "Play" when that command is sent by name.
MessageArg BoolArg(bool value) {
    MessageArg a;
    a.kind = MessageArg::Kind::Bool;
    a.bool_value = value;
    return a;
}

// Long runs of the advert timer at a coarse frame rate.
WorldOptions TenFps() {
    // At 10 frames a second a 500-second run takes 5000 frames.
    WorldOptions o;
    o.fps = 10;
    return o;
}

class MainConrollerTest : public ShellFixture {
protected:
    // Loads the scene and returns the controller that made itself Instance during the load. No
    // frame has run by then, so tests that need first-frame work finished run one themselves.
    MainConroller& Boot() {
        Load(ControllerScene);
        EXPECT_TRUE(MainConroller::Instance);
        return *MainConroller::Instance;
    }
    static std::string GoldText() { return GameObject::Find("Gold")->GetComponent<Text>()->text; }
    // Reaches the HUD line through the controller's own reference, which the scene text fills from
    // the id "line".
    static PopupInfo& Line() { return *MainConroller::Instance->popup; }
    // Filters by activeInHierarchy, which leaves out the inactive template and the instances still
    // waiting in the pool.
    static std::vector<InGamePopup*> ShownTexts() {
        std::vector<InGamePopup*> out;
        for (InGamePopup* p : GameObject::Find("Pool")->GetComponentsInChildren<InGamePopup>())
            if (p->gameObject().activeInHierarchy()) out.push_back(p);
        return out;
    }
};

TEST_F(MainConrollerTest, BootsProgressPoolHudAndTheTutorialOfAFreshSave) {
    MainConroller& c = Boot();
    EXPECT_EQ(StaticData::GoldCurrent, 0) << "a fresh save";
    EXPECT_TRUE(PlayerPrefs::HasKey("GoldCurrent")) << "written at once";
    EXPECT_EQ(MonoPull::Instance.get(), c.pull.get());
    // The group has two children, but the first serves as the template and is not counted, which
    // leaves one instance to hand out.
    EXPECT_EQ(MonoPull::Instance->Count("Popup"), 1);
    // The scene gives this label the text "?", so reading "0" proves that start-up wrote to it.
    EXPECT_EQ(GoldText(), "0");
    EXPECT_EQ(GameObject::Find("Tutorial")->GetComponent<TutorialShowProbe>()->shows, 1);
}

TEST_F(MainConrollerTest, TheTutorialNeverStartsOnceStoredAsCompleted) {
    // The saved values go in before Boot, because start-up is when they are read into StaticData
    // and when the tutorial is shown or skipped.
    PlayerPrefs::SetInt("GoldCurrent", 300);
    PlayerPrefs::SetInt("PlayerLevel", 2);
    PlayerPrefs::SetInt("HigestLevel", 4);
    PlayerPrefs::SetInt("TutorialCompleted", 1);
    for (const char* need : {"HealthLevel", "EnergyLevel", "HungerLevel", "WaterLevel"})
        PlayerPrefs::SetInt(need, 1);
    Boot();
    EXPECT_EQ(GoldText(), "300");
    EXPECT_EQ(StaticData::HigestLevel, 4);
    EXPECT_EQ(GameObject::Find("Tutorial")->GetComponent<TutorialShowProbe>()->shows, 0);
}

// A kill pays into GoldCurrent, saves it, refreshes the HUD and floats a text from the pool. A
// level-up adds the HUD line, and in survival an advert request too; in a mission the same
// level-up asks for none.
TEST_F(MainConrollerTest, KillRewardCreditsAnnouncesAndFloatsTheGold) {
    struct Case {
        const char* name;
        int mission;
        // Decides whether the kill gains a level: with 90 beforehand a reward of 25 reaches level
        // 2, with 0 it does not. GoldCurrent is 40 in all the cases, so it plays no part in the
        // difference.
        int gold_total;
        bool level_up;
        int interstitials;
    };
    const Case cases[] = {
        {"level-up in survival", 0, 90, true, 1},
        {"level-up in a mission", 3, 90, true, 0},
        {"no level-up", 0, 0, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The old scene goes first, then the statics and the saved values. Without this, Boot
        // would start from the previous case's 65 gold and its level.
        world->engine().ResetActiveScene("game");
        StaticData::ResetForTests();
        PlayerPrefs::DeleteAll();
        MainConroller& c = Boot();
        world->RunFrame();
        StaticData::MissionLevel = k.mission;
        StaticData::GoldTotal = k.gold_total;
        StaticData::GoldCurrent = 40;
        // The result is dropped here so that the comparison after the reward covers what the
        // reward started, not what start-up did.
        Started();

        c.RewardForKill(25);
        // 40 held plus 25 for the kill.
        EXPECT_EQ(StaticData::GoldCurrent, 65);
        EXPECT_EQ(StaticData::PlayerLevel, k.level_up ? 2 : 1);
        EXPECT_EQ(PlayerPrefs::GetInt("GoldCurrent"), 65) << "saved";
        EXPECT_EQ(Line().gameObject().activeSelf(), k.level_up);
        if (k.level_up) {
            EXPECT_EQ(Line().label->text, "Level UP!");
        }
        EXPECT_EQ(c.InterstitialRequests(), k.interstitials);
        EXPECT_EQ(Started(), std::vector<std::string>{"event"});
        EXPECT_EQ(GoldText(), "65");

        std::vector<InGamePopup*> texts = ShownTexts();
        // Has to stop the test on failure, since texts[0] is read next. One shown text also means
        // that the reward took a single instance from the pool.
        ASSERT_EQ(texts.size(), 1u);
        TextMesh& text = *texts[0]->text;
        EXPECT_EQ(text.text, "+25");
        // An opaque yellow: 235 / 255 = 0.92156863 and 4 / 255 = 0.015686275.
        EXPECT_EQ(text.color, Color(1.0f, 0.92156863f, 0.015686275f, 1.0f));
        // 4 up and 8 along the player's forward (+X here) from the player at (10, 0, 5).
        glm::vec3 at = texts[0]->transform().position();
        // 10 + 8 = 18. A tolerance is needed because turning the forward vector by 90 degrees
        // leaves small rounding errors in x and z.
        EXPECT_NEAR(at.x, 18, 1e-4f);
        EXPECT_NEAR(at.y, 4, 1e-4f);
        EXPECT_NEAR(at.z, 5, 1e-4f);
    }
}

// Completing the highest open mission opens the next one, as 3 of 3 gives 4. Replaying an earlier
// one opens nothing, as 2 of 7 stays 7, and 40 is the last, so 40 of 40 stays 40.
TEST_F(MainConrollerTest, MissionCompletionUnlocksPaysOnceAndAsksForAnAdvert) {
    struct Case {
        int mission, highest, expected_highest;
        // Follows the mission number, not the unlock: 1, 3 and 5 bring an offer, 2 and 40 do not.
        // The row with 5 of 9 unlocks nothing and still expects one.
        bool rating_offered;
    };
    const Case cases[] = {
        {3, 3, 4, true}, {2, 7, 7, false}, {40, 40, 40, false}, {1, 1, 2, true}, {5, 9, 9, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "mission " << k.mission << " of " << k.highest);
        world->engine().ResetActiveScene("game");
        StaticData::ResetForTests();
        PlayerPrefs::DeleteAll();
        // The offer count is kept outside StaticData and PlayerPrefs, so it needs a reset of its
        // own or it would add up across the cases.
        RatePrompt::Reset();
        MainConroller& c = Boot();
        StaticData::MissionLevel = k.mission;
        // Set after Boot, because start-up takes HigestLevel from the saved values.
        StaticData::HigestLevel = k.highest;

        c.MissionComplete(150);
        EXPECT_EQ(StaticData::HigestLevel, k.expected_highest);
        EXPECT_EQ(PlayerPrefs::GetInt("HigestLevel"), k.expected_highest) << "saved";
        EXPECT_EQ(RatePrompt::Offers(), k.rating_offered ? 1 : 0);
        EXPECT_EQ(StaticData::GoldCurrent, 150);
        EXPECT_EQ(StaticData::PlayerLevel, 2);
        // One request in total: the level gained from the 150 gold adds none, just as in the
        // mission case of the kill test.
        EXPECT_EQ(c.InterstitialRequests(), 1);
        EXPECT_EQ(GoldText(), "0") << "a mission's reward is not announced on the HUD";
        EXPECT_FALSE(Line().gameObject().activeSelf());

        // A second report of the same completion (another zone entry, the timer) pays nothing more.
        c.MissionComplete(150);
        EXPECT_EQ(StaticData::GoldCurrent, 150);
        EXPECT_EQ(StaticData::HigestLevel, k.expected_highest);
        EXPECT_EQ(c.InterstitialRequests(), 1);
    }
}

TEST_F(MainConrollerTest, SurvivalAsksForAnAdvertEvery240SecondsOfUnpausedPlay) {
    NewWorld(TenFps());
    // Chosen before Boot, so the controller already starts up in survival.
    StaticData::MissionLevel = 0;
    MainConroller& c = Boot();
    // The first part of the count: these 100 seconds must be kept across the pause and not start
    // again from zero.
    world->RunSeconds(100);
    c.Pause();
    world->RunSeconds(500);
    EXPECT_EQ(c.InterstitialRequests(), 0) << "paused time does not count";
    c.Play(true);
    // 100 + 139 = 239 seconds of play, one short of the period; the next 2 seconds cross it. The
    // margin of a second is ten frames, so the result does not hang on a single frame.
    world->RunSeconds(139);
    EXPECT_EQ(c.InterstitialRequests(), 0);
    world->RunSeconds(2);
    EXPECT_EQ(c.InterstitialRequests(), 1);
    // 241 + 238 = 479 seconds, still short of the second request at 480, which the last 2 seconds
    // pass.
    world->RunSeconds(238);
    EXPECT_EQ(c.InterstitialRequests(), 1);
    world->RunSeconds(2);
    EXPECT_EQ(c.InterstitialRequests(), 2);
}

TEST_F(MainConrollerTest, MissionsRunNoAdvertTimer) {
    NewWorld(TenFps());
    StaticData::MissionLevel = 6;
    MainConroller& c = Boot();
    // More than two survival periods of 240 seconds, so a running timer would have asked twice by
    // now.
    world->RunSeconds(500);
    EXPECT_EQ(c.InterstitialRequests(), 0);
}

TEST_F(MainConrollerTest, PauseAndPlayDriveTimeScaleAndTouchControls) {
    MainConroller& c = Boot();
    world->RunFrame();
    // Sent by name instead of calling the method, so the controller's message table is tested
    // along with the effect.
    ASSERT_TRUE(c.gameObject().SendMessage("Pause"));
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_FALSE(TouchControls::Visible());
    ASSERT_TRUE(c.gameObject().SendMessage("Play", BoolArg(false)));
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(TouchControls::Visible()) << "Play(false) leaves the controls as they are";
    // Pauses again because Play(false) has already set the time scale to 1; otherwise the next
    // check of it would prove nothing.
    c.Pause();
    ASSERT_TRUE(c.gameObject().SendMessage("Play", BoolArg(true)));
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(TouchControls::Visible());
}

// Scene commands, from a paused game, into small stand-in scenes.
TEST_F(MainConrollerTest, SceneCommandsSwitchScenesAndNeverStartThemPaused) {
    struct Case {
        const char* command;
        int mission, highest;
        const char* scene;
        int next_mission;
    };
    // Restart and Menu keep the mission. NextLevel adds one, 12 to 13, but stops at 40. LoadLast
    // jumps to the highest open mission, so 2 with 7 open becomes 7.
    const Case cases[] = {
        {"Restart", 5, 6, "game", 5},      {"Menu", 5, 6, "menu", 5},     {"NextLevel", 12, 13, "game", 13},
        {"NextLevel", 40, 40, "game", 40}, {"LoadLast", 2, 7, "game", 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.command << " from mission " << k.mission);
        TempContent content;
        content.Write("scenes/game.json", R"({"objects": [{"name": "GameStandIn"}]})");
        content.Write("scenes/menu.json", R"({"objects": [{"name": "MenuStandIn"}]})");
        NewWorld();
        StaticData::ResetForTests();
        // A bare controller with no HUD, pool or touch controls assigned: pausing and the scene
        // commands have to work without them.
        MainConroller& c = GameObject::Create("Controller").AddComponent<MainConroller>();
        StaticData::MissionLevel = k.mission;
        StaticData::HigestLevel = k.highest;
        world->RunFrame();
        // The time scale is global and would carry over into the next scene, so a command that did
        // not restore it would start that scene frozen.
        c.Pause();
        ASSERT_TRUE(c.gameObject().SendMessage(k.command));
        world->RunFrame();
        EXPECT_EQ(SceneManager::GetActiveScene().name(), k.scene);
        EXPECT_EQ(StaticData::MissionLevel, k.next_mission);
        EXPECT_EQ(Time::timeScale(), 1);
        EXPECT_FALSE(MainConroller::Instance) << "the old scene is gone";
    }
}

// Content without a menu scene: the lose screen's menu button must still leave the lose screen, into
// survival.
TEST_F(MainConrollerTest, MenuWithoutAMenuSceneStartsSurvivalAndSaysSo) {
    TempContent content;
    content.Write("scenes/game.json", R"({"objects": [{"name": "GameStandIn"}]})");
    NewWorld();
    StaticData::ResetForTests();
    MainConroller& c = GameObject::Create("Controller").AddComponent<MainConroller>();
    StaticData::MissionLevel = 7;
    world->RunFrame();
    c.Pause();
    // Opened just before the command, so that messages from setting up the world are not counted.
    Log::Capture cap;
    ASSERT_TRUE(c.gameObject().SendMessage("Menu"));
    world->RunFrame();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "game");
    EXPECT_EQ(StaticData::MissionLevel, 0) << "survival";
    EXPECT_EQ(Time::timeScale(), 1);
    // Falling back to survival is an expected path, so it is reported below warning level.
    EXPECT_EQ(cap.Count(LogLevel::Error) + cap.Count(LogLevel::Warning), 0);
    EXPECT_TRUE(cap.Contains("no menu scene"));

    // The file appears while the same world is running, so this part fails if the absence of a
    // menu scene is remembered from the first attempt.
    content.Write("scenes/menu.json", R"({"objects": [{"name": "MenuStandIn"}]})");
    // The first controller went away with its scene, so a new one is needed in the scene now
    // active.
    MainConroller& again = GameObject::Create("Controller").AddComponent<MainConroller>();
    world->RunFrame();
    again.Menu();
    world->RunFrame();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "menu") << "once the menu exists, it is used";
}

TEST_F(MainConrollerTest, DebugClearDataGoesBackToTheMenuWithDefaults) {
    TempContent content;
    content.Write("scenes/menu.json", R"({"objects": [{"name": "MenuStandIn"}]})");
    NewWorld();
    GameObject::Create("Controller").AddComponent<MainConroller>();
    // Switched on before TestUI is created, so the component sees a development build from its
    // first lifecycle call.
    Application::OverrideDevelopmentBuild(true);
    TestUI& debug = GameObject::Create("TestUI").AddComponent<TestUI>();
    // Both values differ from the defaults, 0 gold and level 1, so the checks below can tell a
    // reset from no change.
    StaticData::GoldCurrent = 900;
    StaticData::PlayerLevel = 6;
    ASSERT_TRUE(debug.ReceiveMessage("ClearData"));
    world->RunFrame();
    EXPECT_EQ(StaticData::GoldCurrent, 0);
    EXPECT_EQ(StaticData::PlayerLevel, 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "menu");
}

}  // namespace
}  // namespace vantrel
