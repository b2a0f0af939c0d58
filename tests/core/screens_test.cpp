// The screens around play, through the shipped menu and game scenes: level selection, loading, the win screen's
// counter, upgrades, statistics, the tutorial, the pause menu and settings, and the loop between them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/GameAutomation.h"
#include "core/GameScreens.h"
#include "core/GameSettings.h"
#include "core/MainConroller.h"
#include "core/MenuController.h"
#include "core/StaticData.h"
#include "core/StatisticBox.h"
#include "core/UpgradeBox.h"
#include "core/WinScreen.h"
#include "missions/TutorialController.h"
#include "platform/audio/Audio.h"
#include "platform/base/Log.h"
#include "platform/content/Content.h"
#include "platform/automation/DumpSections.h"
#include "platform/input/Input.h"
#include "platform/input/Joystick.h"
#include "platform/input/TouchControls.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/system/Application.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiLayout.h"
#include "player/PlayerController.h"
#include "services/OrboAdsManager.h"
#include "services/URLsManager.h"
#include "tests/core/ShellFixture.h"
#include "tests/platform/Programs.h"

namespace vantrel {
namespace {

// Most tests here drive the game by clicking named objects and read it back through the components
// or the state dump, so they depend on the object names used in the shipped scenes.
class ScreensTest : public ShellFixture {
protected:
    // A shipped scene on a save that may say the tutorial is done; fails on any warning or error.
    void Open(const char* scene, bool tutorial_done = true) {
        // The flag is saved before the load so that the scene finds it when it starts. Several
        // tests set progress first and then call Open, and count on the Init here keeping those
        // values.
        if (tutorial_done) {
            StaticData::Init();
            StaticData::TutorialCompleted = true;
            StaticData::Save();
        }
        // The capture opens before the load, so a warning raised while the scene is being read
        // counts as much as one from the first two frames.
        Log::Capture cap;
        ASSERT_TRUE(world->LoadScene(scene));
        world->RunFrames(2);
        for (const LogLine& line : cap.lines())
            EXPECT_EQ(line.level, LogLevel::Info) << Log::LevelName(line.level) << ": " << line.text;
    }
    static GameObject& Find(const char* name) {
        GameObject* go = GameObject::Find(name);
        if (!go) ADD_FAILURE() << "no object " << name;
        static GameObject* none = nullptr;
        return go ? *go : *none;
    }
    // Returns whether the click took effect; a locked, covered or off-screen button gives false. A
    // missing object is reported as a failure of its own, so a misspelt name cannot satisfy an
    // EXPECT_FALSE on the result.
    static bool Press(const char* name) {
        GameObject* go = GameObject::Find(name);
        EXPECT_NE(go, nullptr) << name;
        return go && EventSystem::Click(*go);
    }
    // The sections are written anew on each call, so a dump kept in a variable does not follow
    // later changes.
    static Json Dump() {
        Json dump;
        GameAutomation().dumps.WriteAll(dump);
        return dump;
    }
    static std::vector<std::string> OpenScreens() { return Dump()["screen"]["open"].get<std::vector<std::string>>(); }
    static bool IsOpen(const std::string& screen) {
        auto open = OpenScreens();
        return std::find(open.begin(), open.end(), screen) != open.end();
    }
    // Runs frames until the active scene is `name` (a load in the background takes a few).
    // The parse runs on another thread, so a busy machine gets real time, not only frames.
    bool RunUntilScene(const char* name) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            // The name is checked before a frame runs, so a scene that is already active returns
            // at once. Callers that need the new scene to have run must run frames themselves.
            if (SceneManager::GetActiveScene().name() == name) return true;
            world->RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

struct UnlockCase {
    int highest;
    int last_played;
    int marked;  // 0: none
};

TEST_F(ScreensTest, MenuLaysFortyButtonsOutInPagesAndUnlocksUpToTheHighestMission) {
    // The cases are a first start, a replay of an earlier mission, a return from free roam, which
    // marks no button, and a finished campaign.
    for (UnlockCase c : {UnlockCase{1, 1, 1}, UnlockCase{7, 4, 4}, UnlockCase{7, 0, 0}, UnlockCase{40, 40, 40}}) {
        SCOPED_TRACE(testing::Message() << "highest " << c.highest << ", last played " << c.last_played);
        NewWorld({.content_root = VANTREL_SOURCE_DIR "/content"});
        // Progress lives in static data, so it is reset separately from the world; otherwise the
        // previous case's values would leak into this one.
        StaticData::ResetForTests();
        StaticData::Init();
        StaticData::HigestLevel = c.highest;
        StaticData::MissionLevel = c.last_played;
        Open("menu");
        MenuController& menu = *MenuController::Instance;
        ASSERT_EQ(menu.lvl_buttons.size(), 40u);
        // 15 a page: 1-15, 16-30, 31-40.
        ASSERT_EQ(menu.Blocks().size(), 3u);
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(menu.Blocks()[size_t(p)]->gameObject().name(), Str("Block_", p + 1));
            EXPECT_EQ(menu.Blocks()[size_t(p)]->transform().childCount(), p < 2 ? 15 : 10);
        }
        // Indexes count from 0: 15 is button 16, the first on the second page, and 39 is button
        // 40, the last on the third.
        EXPECT_EQ(menu.lvl_buttons[15]->transform().parent()->gameObject().name(), "Block_2");
        EXPECT_EQ(menu.lvl_buttons[39]->transform().parent()->gameObject().name(), "Block_3");

        Json dump = Dump()["menu"];
        ASSERT_EQ(dump["buttons"].size(), 40u);
        for (int i = 0; i < 40; ++i) {
            const Json& b = dump["buttons"][size_t(i)];
            EXPECT_EQ(b["number"], i + 1);
            EXPECT_EQ(b["name"], std::to_string(i + 1));
            // With 7 as the highest mission, indexes 0 to 6 are open, which are buttons 1 to 7.
            EXPECT_EQ(b["interactable"], i < c.highest) << "button " << i + 1;
            EXPECT_EQ(b["marked"], i + 1 == c.marked) << "button " << i + 1;
        }
        // The page in view holds the mission played last, else the highest one.
        int shown = c.last_played ? c.last_played : c.highest;
        // Subtracting 1 before the division keeps the last mission of a page on it: 15 gives 14 /
        // 15 + 1 = 1, 16 gives 2 and 40 gives 39 / 15 + 1 = 3.
        EXPECT_EQ(dump["page"], (shown - 1) / 15 + 1);
        EXPECT_EQ(dump["pages"], 3);
        EXPECT_EQ(Dump()["screen"]["open"], Json({"menu"}));
    }
}

TEST_F(ScreensTest, PagesTurnAndOnlyThePageInViewCanBePressed) {
    StaticData::Init();
    // With all forty missions unlocked, a refused press can only be due to where the button lies,
    // not to a lock.
    StaticData::HigestLevel = 40;
    StaticData::MissionLevel = 1;
    Open("menu");
    MenuController& menu = *MenuController::Instance;
    ASSERT_EQ(menu.Page(), 0);
    world->RunFrame();
    EXPECT_FALSE(EventSystem::Click(Find("20"))) << "page 2 lies off the screen";
    EXPECT_TRUE(Press("MenuNextPage"));
    world->RunFrame();
    EXPECT_EQ(menu.Page(), 1);
    EXPECT_FALSE(EventSystem::Click(Find("5")));
    // The first press reaches the last page, index 2. The second has nowhere to go, yet the button
    // still accepts it.
    EXPECT_TRUE(Press("MenuNextPage"));
    EXPECT_TRUE(Press("MenuNextPage"));
    EXPECT_EQ(menu.Page(), 2) << "no page past the last";
    world->RunFrame();
    // Every button of the page in view is on the screen.
    for (int level = 31; level <= 40; ++level) {
        // Just the horizontal edges are checked, since the pages lie side by side and turning them
        // moves them along x.
        auto rect = Find(std::to_string(level).c_str()).GetComponent<RectTransform>()->ScreenRect();
        ASSERT_TRUE(rect);
        EXPECT_GE(rect->min.x, 0);
        EXPECT_LE(rect->max.x, EventSystem::ScreenSize().x);
    }
}

TEST_F(ScreensTest, AnotherPageSizeStillGivesEveryButtonItsPage) {
    std::string text = *Content::ReadText("scenes/menu.json");
    size_t at = text.find("\"CountInGroup\": 15");
    // The search depends on the exact spelling and spacing in the scene file. If that changes, the
    // test stops here, because replace would throw on npos.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 18, "\"CountInGroup\": 10");
    StaticData::Init();
    Load(text);
    world->RunFrame();
    MenuController& menu = *MenuController::Instance;
    // PageCount gives 4 although five blocks exist, so the number of pages must not be taken from
    // the size of Blocks().
    EXPECT_EQ(menu.PageCount(), 4);
    // Level 40 closes the fourth page and so opens a fifth, empty one.
    ASSERT_EQ(menu.Blocks().size(), 5u);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(menu.Blocks()[size_t(p)]->transform().childCount(), 10);
    EXPECT_EQ(menu.Blocks()[4]->transform().childCount(), 0);
}

TEST_F(ScreensTest, ALevelButtonSelectsItsMissionAndLoadsTheGameBehindTheBar) {
    StaticData::Init();
    // A highest mission of 12 makes 13 the first locked button and leaves 11 open, so the later
    // refusal of 11 can be put down to the overlay.
    StaticData::HigestLevel = 12;
    Open("menu");
    EXPECT_FALSE(Press("13")) << "locked";
    EXPECT_FALSE(MenuController::Instance->IsLoading());
    ASSERT_TRUE(Press("12"));
    EXPECT_EQ(StaticData::MissionLevel, 12);
    EXPECT_TRUE(Find("Loading").activeSelf());
    EXPECT_FALSE(Press("11")) << "the overlay covers the buttons";
    Json screen = Dump()["screen"];
    EXPECT_TRUE(IsOpen("loading"));
    // No frame is run between the press and this dump, and the progress already stands at 0.02 / 5
    // = 0.004.
    EXPECT_FLOAT_EQ(screen["loading"]["progress"].get<float>(), 0.02f / 5) << "one physics step counted";
    // The bar only shows activity: the game scene replaces the menu as soon as it has loaded, full bar or not.
    ASSERT_TRUE(RunUntilScene("game"));
    EXPECT_EQ(StaticData::MissionLevel, 12);
    // The menu's section of the dump is null once its scene is gone.
    EXPECT_TRUE(Dump()["menu"].is_null());
}

TEST_F(ScreensTest, SurvivalButtonStartsFreeRoam) {
    Open("menu");
    ASSERT_TRUE(Press("Survival"));
    // Mission 0 means free roam, the same value that leaves all level buttons unmarked in the
    // menu.
    EXPECT_EQ(StaticData::MissionLevel, 0);
    ASSERT_TRUE(RunUntilScene("game"));
}

TEST_F(ScreensTest, BackKeyClosesTheMenusSettingsThenQuits) {
    Open("menu");
    ASSERT_TRUE(Press("MenuSettings"));
    EXPECT_TRUE(IsOpen("settings"));
    Input::PressBack();
    world->RunFrame();
    EXPECT_FALSE(IsOpen("settings"));
    // The first press must be used up by the settings panel. If it also reached the menu behind,
    // closing the settings would quit the game.
    EXPECT_FALSE(Application::quitRequested());
    Input::PressBack();
    world->RunFrame();
    EXPECT_TRUE(Application::quitRequested());
    // The request is static and would still be standing in the tests that follow.
    Application::ClearQuit();
}

TEST_F(ScreensTest, WinScreenCountsTheRewardUpExactlyOnUnscaledTime) {
    struct Case {
        int mission;
        int reward;
        bool next_shown;
    };
    // The cases cover an ordinary reward, a reward of 0, where the counter still has to start and
    // stop, and mission 40, the last one, after which no next mission is offered.
    for (Case c : {Case{3, 250, true}, Case{5, 0, true}, Case{40, 75, false}}) {
        SCOPED_TRACE(testing::Message() << "mission " << c.mission << ", reward " << c.reward);
        NewWorld({.content_root = VANTREL_SOURCE_DIR "/content"});
        StaticData::ResetForTests();
        StaticData::Init();
        StaticData::MissionLevel = c.mission;
        StaticData::HigestLevel = c.mission;
        Open("game");
        Started();
        MainConroller::Instance->MissionComplete(c.reward);
        // Game time stands still from here on, so the animation and the counter below can advance
        // only on unscaled time.
        EXPECT_EQ(Time::timeScale(), 0);
        EXPECT_FALSE(TouchControls::Visible());
        auto sounds = Started();
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), "event"), sounds.end());
        WinScreen& win = *GameScreens::Instance->win;
        ASSERT_TRUE(win.gameObject().activeSelf());
        EXPECT_EQ(win.ShownMoney(), 0);
        EXPECT_EQ(win.Next->activeSelf(), c.next_shown);

        // The animation reaches its counting moment, then the counter runs a second.
        int frames = 0;
        while (!win.Counting() && frames < 120) world->RunFrame(), ++frames;
        // The loop gives up after 120 frames, so an event that does not come fails here instead of
        // hanging the test.
        ASSERT_TRUE(win.Counting()) << "the animation's event starts the counter";
        EXPECT_EQ(win.ShownMoney(), 0) << "the first frame shows 0";
        world->RunSeconds(0.5);
        // Half of the one-second count has passed. For 250 this accepts 125 give or take 250 / 20
        // + 1 = 13, for 75 it accepts 37 give or take 4, and for 0 it accepts 0 give or take 1.
        EXPECT_NEAR(win.ShownMoney(), c.reward / 2, c.reward / 20 + 1);
        Json dump = Dump()["screen"];
        EXPECT_EQ(dump["win"]["money"], win.ShownMoney());
        EXPECT_EQ(dump["win"]["reward"], c.reward);
        // Together with the half second before, this makes 1.1 seconds, which is past the end of
        // the count, so the sum must now be exact.
        world->RunSeconds(0.6);
        EXPECT_FALSE(win.Counting());
        EXPECT_EQ(win.ShownMoney(), c.reward);
        EXPECT_EQ(Find("Money").GetComponent<Text>()->text, std::to_string(c.reward));
        EXPECT_EQ(Dump()["hud"]["gold"], std::to_string(StaticData::GoldCurrent)) << "the HUD's purse caught up";
        EXPECT_EQ(Time::timeScale(), 0) << "still paused";
    }
}

TEST_F(ScreensTest, LoseScreenButtonsRunTheSceneCommands) {
    struct Case {
        const char* button;
        const char* scene;
        int mission;
    };
    // The last mission played is 6 and the highest is 9, so the mission number tells the commands
    // apart: Restart stays on 6, LoadLast goes to 9 and Menu leaves 6 alone.
    for (Case c : {Case{"LooseScrin/Restart", "game", 6}, Case{"LooseScrin/LoadLast", "game", 9},
                   Case{"LooseScrin/Menu", "menu", 6}}) {
        SCOPED_TRACE(c.button);
        NewWorld({.content_root = VANTREL_SOURCE_DIR "/content"});
        StaticData::ResetForTests();
        StaticData::Init();
        StaticData::MissionLevel = 6;
        StaticData::HigestLevel = 9;
        Open("game");
        MainConroller::Instance->lose_screen->SetActive(true);
        // Stopping time first gives the last check its meaning: a scale of 1 at the end shows that
        // the command released the pause.
        MainConroller::Instance->Pause();
        EXPECT_TRUE(IsOpen("lose"));
        // The path starts at Canvas and names the lose screen, so a button of the same name
        // elsewhere cannot be taken for this one.
        GameObject* button = GameObject::Find("Canvas")->transform().Find(c.button)
                                 ? &GameObject::Find("Canvas")->transform().Find(c.button)->gameObject()
                                 : nullptr;
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(EventSystem::Click(*button));
        // One frame is enough for these commands, whereas a level button in the menu loads in the
        // background and needs RunUntilScene.
        world->RunFrame();
        EXPECT_EQ(SceneManager::GetActiveScene().name(), c.scene);
        EXPECT_EQ(StaticData::MissionLevel, c.mission);
        EXPECT_EQ(Time::timeScale(), 1);
    }
}

TEST_F(ScreensTest, UpgradesSellALevelForItsPriceUpToTheCap) {
    StaticData::Init();
    Open("game");
    PlayerController& player = *PlayerController::OfScene();
    ASSERT_TRUE(Press("MenuButton"));
    ASSERT_TRUE(Press("GameMenuUpgrades"));
    UpgradeBox& box = *GameScreens::Instance->upgrade;
    EXPECT_TRUE(IsOpen("upgrade"));

    // Just below the price: nothing changes.
    StaticData::GoldCurrent = 199;
    // The press itself succeeds even when the gold falls short; the refusal shows only in the
    // unchanged gold and level.
    ASSERT_TRUE(Press("BuyHealth"));
    EXPECT_EQ(StaticData::GoldCurrent, 199);
    EXPECT_EQ(StaticData::StatLevels[StatType::health], 1);

    // At the price exactly, and from 250 as a player would.
    StaticData::GoldCurrent = 250;
    // The prices checked here follow 100 times the next level: 200 to reach level 2, 300 to reach
    // level 3 and 1000 to reach level 10.
    ASSERT_TRUE(Press("BuyHealth"));
    EXPECT_EQ(StaticData::GoldCurrent, 50);
    EXPECT_EQ(StaticData::StatLevels[StatType::health], 2);
    // The maximum starts at 100 and grows by 20 for each level above the first, so level 2 gives
    // 120 and level 10 gives 280. The current value is raised along with it, as the next line
    // checks.
    EXPECT_EQ(player.Stats().GetMaxValue(StatType::health), 120);
    EXPECT_EQ(player.Stats()[StatType::health], 120);
    const UpgradeItem& health = *box.Items().at(StatType::health);
    // The slider shows the level as a share of the cap of 10, so level 2 stands at 0.2.
    EXPECT_FLOAT_EQ(health.slider->value(), 0.2f);
    EXPECT_EQ(health.price_label->text, "300");
    EXPECT_EQ(box.gold->text, "50");
    EXPECT_EQ(PlayerPrefs::GetInt("HealthLevel"), 2) << "saved";
    StaticData::GoldCurrent = 300;
    ASSERT_TRUE(Press("BuyHealth"));
    EXPECT_EQ(StaticData::GoldCurrent, 0) << "at the price exactly";
    EXPECT_EQ(StaticData::StatLevels[StatType::health], 3);

    // Up to level 10: the last step costs 1000, and then the row offers nothing more.
    StaticData::StatLevels[StatType::water] = 9;
    StaticData::GoldCurrent = 5000;
    // The level was set straight in StaticData, so the panel is shown again to take it up before
    // the press.
    box.Show();
    ASSERT_TRUE(Press("BuyWater"));
    EXPECT_EQ(StaticData::GoldCurrent, 4000);
    EXPECT_EQ(StaticData::StatLevels[StatType::water], 10);
    EXPECT_EQ(player.Stats().GetMaxValue(StatType::water), 280);
    const UpgradeItem& water = *box.Items().at(StatType::water);
    EXPECT_FLOAT_EQ(water.slider->value(), 1.0f);
    // The label goes on to the price of a level 11 that is not for sale; hiding the button is what
    // ends the offer.
    EXPECT_EQ(water.price_label->text, "1100");
    EXPECT_FALSE(water.button->activeSelf());
    EXPECT_FALSE(EventSystem::Click(*water.button)) << "hidden";
    // This goes round the hidden button, so the cap has to hold inside the method too. The 4000
    // gold left would cover the 1100 on the label, which means the refusal cannot come from a lack
    // of money.
    box.IncreaseStat(3);
    EXPECT_EQ(StaticData::StatLevels[StatType::water], 10) << "a call past the cap buys nothing";
    EXPECT_EQ(StaticData::GoldCurrent, 4000);

    // The HUD shows the spent gold once the panel closes.
    ASSERT_TRUE(Press("UpgradeClose"));
    EXPECT_EQ(Dump()["hud"]["gold"], "4000");
}

TEST_F(ScreensTest, CritIconUnlocksAboveLevelTwenty) {
    StaticData::Init();
    Open("game");
    UpgradeBox& box = *GameScreens::Instance->upgrade;
    for (auto [level, unlocked] : {std::pair{20, false}, std::pair{21, true}}) {
        StaticData::PlayerLevel = level;
        // Changing PlayerLevel does not redraw the panel by itself, so Show is called to choose
        // the icon again.
        box.Show();
        EXPECT_EQ(box.crit->sprite, unlocked ? box.crit_unlocked : box.crit_locked) << level;
    }
}

TEST_F(ScreensTest, StatisticsShowTheLevelTheNeedsAndTheHerd) {
    StaticData::Init();
    // The two numbers are the herd and the breed: two herd icons and no breed icon are expected
    // below. They are set before the scene loads.
    StaticData::ally_info.Init(2, 0);
    StaticData::PlayerLevel = 7;
    Open("game");
    ASSERT_TRUE(Press("MenuButton"));
    world->RunFrame();
    StatisticBox& box = *GameScreens::Instance->statistics;
    EXPECT_EQ(box.level->text, "Level: 7");
    EXPECT_EQ(box.health->text, "Health: 100");
    EXPECT_EQ(box.water->text, "Water: 100");
    int shown = 0;
    for (auto& icon : box.herd) shown += icon->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 2);
    for (auto& icon : box.breed) EXPECT_FALSE(icon->activeSelf());
    // The row is as wide as its contents, 100 for each of the two icons shown.
    EXPECT_FLOAT_EQ(box.herd_parent->LocalSize().x, 200);
    // A group's message stands in for its icons, so it appears for the empty breed and stays
    // hidden for the herd of two.
    EXPECT_FALSE(box.message_herd->gameObject().activeSelf());
    EXPECT_TRUE(box.message_breed->gameObject().activeSelf());
    EXPECT_EQ(Find("Mission").GetComponent<Text>()->text, "Mission 1");
    EXPECT_EQ(Time::timeScale(), 0) << "the game menu holds play";
    ASSERT_TRUE(Press("GameMenuClose"));
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(TouchControls::Visible());
}

TEST_F(ScreensTest, TutorialWalksSixteenStepsLiftingTheMenuButtonAndPuttingItBack) {
    StaticData::Init();
    Open("game", false);
    // The steps run from 0 to 15. Steps 9 and 14 are passed by pressing MenuButton and
    // GameMenuUpgrades, the others by pressing Clicker.
    TutorialController& tutorial = *GameScreens::Instance->tutorial;
    ASSERT_TRUE(tutorial.Running());
    EXPECT_EQ(tutorial.step, 0);
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(TouchControls::Visible()) << "the HUD stays up for the arrows to point at";
    EXPECT_EQ(Dump()["screen"]["tutorial"]["step"], 0);
    EXPECT_EQ(tutorial.message->text, TutorialController::Messages()[0]);
    EXPECT_FALSE(Press("Attack")) << "the overlay covers the controls";

    GameObject& menu_button = Find("MenuButton");
    Transform* home = menu_button.transform().parent();
    // The sibling index is noted along with the parent, so that the return to the same slot can be
    // checked and not just the return to the same parent.
    int home_index = menu_button.transform().GetSiblingIndex();
    auto home_rect = menu_button.GetComponent<RectTransform>()->ScreenRect();
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(Press("Clicker")) << i;
    EXPECT_EQ(tutorial.step, 9);
    EXPECT_TRUE(tutorial.arrow->gameObject().activeSelf());
    EXPECT_EQ(menu_button.transform().parent(), &tutorial.transform()) << "lifted above the overlay";
    auto lifted_rect = menu_button.GetComponent<RectTransform>()->ScreenRect();
    ASSERT_TRUE(home_rect && lifted_rect);
    // Its position is laid out relative to the parent, so the lift has to make up for the new one
    // or the button would jump on the screen.
    EXPECT_NEAR(lifted_rect->min.x, home_rect->min.x, 0.01);
    EXPECT_NEAR(lifted_rect->min.y, home_rect->min.y, 0.01);
    EXPECT_FALSE(Press("Clicker")) << "only the lifted button goes on";
    EXPECT_EQ(tutorial.step, 9);

    ASSERT_TRUE(Press("MenuButton"));
    EXPECT_EQ(tutorial.step, 10);
    EXPECT_TRUE(IsOpen("game_menu")) << "the button kept its own action";
    EXPECT_EQ(menu_button.transform().parent(), home);
    EXPECT_EQ(menu_button.transform().GetSiblingIndex(), home_index);
    auto back_rect = menu_button.GetComponent<RectTransform>()->ScreenRect();
    EXPECT_NEAR(back_rect->min.x, home_rect->min.x, 0.01);

    // Four presses take steps 10 to 13 and stop at 14, where the upgrades button takes over.
    for (int i = 10; i < 14; ++i) ASSERT_TRUE(Press("Clicker")) << i;
    EXPECT_EQ(tutorial.step, 14);
    GameObject& upgrades = Find("GameMenuUpgrades");
    ASSERT_TRUE(Press("GameMenuUpgrades"));
    EXPECT_EQ(tutorial.step, 15);
    EXPECT_EQ(upgrades.transform().parent()->gameObject().name(), "GameMenu");
    EXPECT_TRUE(IsOpen("upgrade"));
    EXPECT_EQ(tutorial.message->text, "Good luck!");
    EXPECT_EQ(PlayerPrefs::GetInt("TutorialCompleted"), 0) << "nothing saved before the end";

    ASSERT_TRUE(Press("Clicker"));
    EXPECT_FALSE(tutorial.Running());
    EXPECT_FALSE(tutorial.gameObject().activeSelf());
    EXPECT_FALSE(tutorial.window->gameObject().activeSelf());
    // The game menu, which holds play, was opened on the way, so ending the tutorial has to
    // release that hold as well as its own.
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(TouchControls::Visible());
    EXPECT_TRUE(StaticData::TutorialCompleted);
    EXPECT_EQ(PlayerPrefs::GetInt("TutorialCompleted"), 1);
}

TEST_F(ScreensTest, TutorialSkipRecordsCompletionAndItNeverStartsAgain) {
    StaticData::Init();
    Open("game", false);
    // Nine presses lead to step 9, where MenuButton has been lifted out of its parent, so skipping
    // here has something to put back.
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(Press("Clicker"));
    ASSERT_TRUE(Press("TutorialSkip"));
    EXPECT_FALSE(GameScreens::Instance->TutorialRunning());
    EXPECT_EQ(Find("MenuButton").transform().parent()->gameObject().name(), "GameScreens")
        << "the lifted button went home";
    EXPECT_EQ(PlayerPrefs::GetInt("TutorialCompleted"), 1);
    EXPECT_EQ(Time::timeScale(), 1);
    // Loading the scene again makes it decide afresh whether to run the tutorial, now with the
    // completion recorded.
    ASSERT_TRUE(world->LoadScene("game"));
    world->RunFrame();
    EXPECT_FALSE(GameScreens::Instance->TutorialRunning());
}

TEST_F(ScreensTest, BackKeyPausesAndWalksBackThroughThePanels) {
    StaticData::Init();
    Open("game");
    // The key is only noted by PressBack and acted on in the next frame, so the two belong
    // together.
    auto back = [this] {
        Input::PressBack();
        world->RunFrame();
    };
    back();
    // Comparing the whole list also shows that nothing besides the pause panel has opened.
    EXPECT_EQ(OpenScreens(), std::vector<std::string>{"pause"});
    EXPECT_EQ(Time::timeScale(), 0);
    ASSERT_TRUE(Press("PauseSettings"));
    EXPECT_TRUE(IsOpen("settings"));
    back();
    EXPECT_EQ(OpenScreens(), std::vector<std::string>{"pause"}) << "settings close first";
    back();
    EXPECT_TRUE(OpenScreens().empty());
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(TouchControls::Visible());

    ASSERT_TRUE(Press("PauseButton"));
    ASSERT_TRUE(Press("PauseResume"));
    EXPECT_EQ(Time::timeScale(), 1);

    MainConroller::Instance->MissionComplete(10);
    // On the other screens this key closes a panel or opens the pause; with the win screen up it
    // must do neither.
    back();
    EXPECT_TRUE(IsOpen("win")) << "the win screen ends the scene through its buttons";
    EXPECT_FALSE(IsOpen("pause"));
}

TEST_F(ScreensTest, SettingsApplyAndSaveUnderTheirOwnKeys) {
    StaticData::Init();
    // An old save: progress keys only.
    StaticData::Save();
    Open("game");
    // The save written above holds no settings, so the 100 read here and below is the default for
    // a missing key.
    EXPECT_EQ(GameSettings::Music(), 100);
    EXPECT_EQ(GameSettings::Effects(), 100);
    EXPECT_EQ(GameSettings::Sensitivity(), 100);
    ASSERT_TRUE(Press("PauseButton"));
    ASSERT_TRUE(Press("PauseSettings"));
    SettingsPanel& panel = *GameScreens::Instance->settings;
    panel.effects->SetValue(40);
    panel.sensitivity->SetValue(150);
    // The value is in the store before the panel is closed, so moving the slider is enough to save
    // it.
    EXPECT_EQ(PlayerPrefs::GetInt("EffectsVolume"), 40);
    EXPECT_EQ(PlayerPrefs::GetInt("ControlSensitivity"), 150);
    // The settings are whole percentages, while the systems that use them take factors: 40 becomes
    // 0.4 and 150 becomes 1.5.
    EXPECT_FLOAT_EQ(Audio::GroupVolume(AudioGroup::Effects), 0.4f);
    EXPECT_FLOAT_EQ(Joystick::sensitivity, 1.5f);
    EXPECT_EQ(panel.effects_label->text, "Effects 40%");
    ASSERT_TRUE(Press("SettingsClose"));
    EXPECT_EQ(GameSettings::Effects(), 40);

    // Values a foreign hand left in the store come back within range.
    PlayerPrefs::SetInt("MusicVolume", 900);
    PlayerPrefs::SetInt("ControlSensitivity", -3);
    GameSettings::Load();
    // 900 is brought down to the upper limit of 100, and the -3 is brought up to the lowest
    // sensitivity allowed.
    EXPECT_EQ(GameSettings::Music(), 100);
    EXPECT_EQ(GameSettings::Sensitivity(), GameSettings::MinSensitivity);
    // Deleting the keys clears the store but not the values already loaded, so Load follows to
    // bring the static settings back to their defaults for later tests.
    PlayerPrefs::DeleteAll();
    GameSettings::Load();
}

TEST_F(ScreensTest, EveryButtonOfTheScreensIsAThumbSizedTarget) {
    // 144 px on a 1080-pixel-tall phone is 48 dp at 3 px a dp; the canvases scale with the height.
    for (glm::vec2 screen : {glm::vec2(1920, 1080), glm::vec2(2400, 1080)}) {
        EventSystem::SetScreenSize(screen);
        for (const char* scene : {"menu", "game"}) {
            NewWorld({.content_root = VANTREL_SOURCE_DIR "/content"});
            StaticData::ResetForTests();
            StaticData::Init();
            Open(scene);
            std::vector<GameObject*> roots;
            if (std::string(scene) == "menu")
                roots.push_back(GameObject::Find("Canvas"));
            else
                roots.push_back(GameObject::Find("GameScreens"));
            ASSERT_NE(roots[0], nullptr);
            int buttons = 0;
            // Passing true includes inactive objects, so the buttons of closed panels are measured
            // without opening each panel.
            for (Button* b : roots[0]->GetComponentsInChildren<Button>(true)) {
                GameObject& go = b->gameObject();
                // The full-screen tutorial clicker and the level buttons' pages are sized by their layout.
                bool was = go.activeSelf();
                auto rect = go.GetComponent<RectTransform>();
                ASSERT_NE(rect, nullptr) << go.Path();
                glm::vec2 size = rect->LocalSize();
                // Both sides must be empty for a button to be skipped; one that is flat in a
                // single direction still fails the checks below.
                if (size.x <= 0 && size.y <= 0) continue;
                EXPECT_GE(size.x, 144) << go.Path();
                EXPECT_GE(size.y, 144) << go.Path();
                (void)was;
                ++buttons;
            }
            // This keeps the test from passing when nearly all buttons were skipped or none were
            // found.
            EXPECT_GT(buttons, 10) << scene;
        }
    }
    // This fixture does not restore the screen size itself, and the value is static.
    EventSystem::SetScreenSize({1920, 1080});
}

// The campaign loop as a player walks it: the menu, mission 1, its win, the next mission, back to the menu.
TEST_F(ScreensTest, ThePlayerWalksFromTheMenuThroughAWinToTheNextMissionAndBack) {
    // Nothing is marked as done, so the walk begins from the state of a first start and meets the
    // tutorial in the game.
    Open("menu", false);
    EXPECT_EQ(Dump()["menu"]["buttons"][0]["marked"], true) << "a first start marks mission 1";
    EXPECT_TRUE(URLsManager::instance) << "the menu's links";
    OrboAdsManager* ads = OrboAdsManager::Instance.get();
    ASSERT_NE(ads, nullptr) << "adverts start loading in the menu";
    ASSERT_TRUE(Press("1"));
    ASSERT_TRUE(RunUntilScene("game"));
    world->RunFrames(2);
    EXPECT_EQ(OrboAdsManager::Instance.get(), ads) << "the menu's adverts manager carries on into the game";
    EXPECT_EQ(StaticData::MissionLevel, 1);
    EXPECT_EQ(Dump()["screen"]["open"], Json({"tutorial"})) << "a first start";
    ASSERT_TRUE(Press("TutorialSkip"));
    EXPECT_EQ(Dump()["screen"]["open"], Json::array());

    // The purse is noted first, so the check on the reward does not depend on what a new game
    // starts with.
    int gold = StaticData::GoldCurrent;
    MainConroller::Instance->MissionComplete(120);
    EXPECT_TRUE(IsOpen("win"));
    EXPECT_EQ(StaticData::HigestLevel, 2);
    EXPECT_EQ(StaticData::GoldCurrent, gold + 120);
    // Two seconds cover the animation that leads up to the count as well as the count itself.
    world->RunSeconds(2);
    EXPECT_EQ(Dump()["screen"]["win"]["money"], 120);
    ASSERT_TRUE(Press("WinNext"));
    // The scene being left is also called game, so RunUntilScene would return at once. This frame
    // lets the press act before the name is looked at.
    world->RunFrame();
    ASSERT_TRUE(RunUntilScene("game"));
    EXPECT_EQ(StaticData::MissionLevel, 2);
    EXPECT_EQ(Time::timeScale(), 1);
    world->RunFrames(2);

    Input::PressBack();
    world->RunFrame();
    ASSERT_TRUE(Press("PauseMenuButton"));
    world->RunFrame();
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "menu");
    world->RunFrame();
    Json menu = Dump()["menu"];
    // Index 1 is mission 2. Winning mission 1 opened it, while index 2, mission 3, stays locked
    // because mission 2 was left without a win.
    EXPECT_EQ(menu["buttons"][1]["marked"], true) << "mission 2 was played last";
    EXPECT_EQ(menu["buttons"][1]["interactable"], true);
    EXPECT_EQ(menu["buttons"][2]["interactable"], false);
    EXPECT_EQ(PlayerPrefs::GetInt("HigestLevel"), 2);
}

// The runner starts where the game does, in the menu, unless the command line chose a mission.
TEST(StartScene, TheRunnerOpensTheMenuOrTheMissionItWasGiven) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    fs::path dir = fs::temp_directory_path() / ("vantrel_start_scene_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Case {
        const char* options;
        const char* scene;
    };
    // The last case gives both a mission and a scene, and the named scene has to win over the game
    // that a mission alone would open.
    for (Case c : {Case{"", "menu"}, Case{"--mission 3", "game"}, Case{"--mission 0 --scene menu", "menu"}}) {
        // Each run starts without a save, so nothing the previous case stored can affect which
        // scene opens.
        fs::remove_all(dir / "save.sqlite");
        std::string cmd = vantrel::test::ProgramCommand(VANTREL_HEADLESS_BIN) +
                          " --content " VANTREL_SOURCE_DIR "/content --seconds 0 " + c.options + " --prefs " + (dir / "save.sqlite").string() + " --dump " +
                          (dir / "dump.jsonl").string() + " 2>/dev/null";
        // std::system returns a wait status here, not the exit code itself, so the code has to be
        // taken out with WEXITSTATUS.
        ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0) << c.options;
        std::ifstream in(dir / "dump.jsonl");
        std::string line;
        // The dump holds one JSON object to a line, and the first is enough to tell the opening
        // scene.
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(Json::parse(line)["scene"], c.scene) << c.options;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vantrel
