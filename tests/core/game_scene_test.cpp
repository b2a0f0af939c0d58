#include <gtest/gtest.h>

#include <string>

#include "app/GameAutomation.h"
#include "core/MainConroller.h"
#include "core/MonoPull.h"
#include "core/Sounder.h"
#include "core/StaticData.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/system/Application.h"
#include "platform/ui/EventSystem.h"
#include "tests/core/ShellFixture.h"

namespace vantrel {
namespace {

class GameSceneTest : public ShellFixture {
protected:
    // The shipped game scene, in a development build or not; fails on any warning or error while loading and
    // over its first frames.
    void LoadGame(bool development) {
        Application::OverrideDevelopmentBuild(development);
        Log::Capture cap;
        TutorialDone();
        ASSERT_TRUE(world->LoadScene("game"));
        world->RunFrames(3);
        for (const LogLine& line : cap.lines())
            EXPECT_EQ(line.level, LogLevel::Info) << Log::LevelName(line.level) << ": " << line.text;
    }
    static bool Press(const char* button) {
        GameObject* go = GameObject::Find(button);
        EXPECT_NE(go, nullptr) << button;
        return go && EventSystem::Click(*go);
    }
    static Json Dump() {
        Json dump;
        GameAutomation().dumps.WriteAll(dump);
        return dump;
    }
};

TEST_F(GameSceneTest, LoadsCleanlyWithItsPartsWired) {
    LoadGame(false);
    ASSERT_TRUE(MainConroller::Instance);
    MainConroller& c = *MainConroller::Instance;
    EXPECT_TRUE(c.pull && c.popup && c.gold && c.lose_screen && c.MCR);
    EXPECT_FALSE(c.lose_screen->activeSelf());
    EXPECT_EQ(MonoPull::Instance.get(), c.pull.get());
    EXPECT_EQ(MonoPull::Instance->Count("Popup"), 3) << "three ready-made floating texts";
    ASSERT_TRUE(Sounder::Instance);
    EXPECT_EQ(Sounder::Instance->Voices().size(), 5u);
    EXPECT_TRUE(StaticData::Audio.count("event") && StaticData::Audio.count("BtnDown"));
    EXPECT_EQ(GameObject::Find("TestUI"), nullptr) << "no debug panel outside development builds";
    EXPECT_EQ(GameObject::Find("GetGold"), nullptr);
}

TEST_F(GameSceneTest, DebugPanelButtonsChangeProgressAndTheDumpShowsIt) {
    LoadGame(true);
    Started();
    ASSERT_TRUE(Press("GetGold"));
    EXPECT_EQ(StaticData::GoldCurrent, 1000);
    EXPECT_EQ(StaticData::PlayerLevel, 2) << "1000 gold is one level-up";
    EXPECT_EQ(Started(), std::vector<std::string>{"BtnDown"});
    ASSERT_TRUE(Press("GetLvl"));
    EXPECT_EQ(StaticData::PlayerLevel, 3);
    // The win screen covers the panel, so it goes last.
    for (const char* idle : {"RefreshPlayer", "Win"}) EXPECT_TRUE(Press(idle)) << idle;

    Json dump = Dump();
    const Json& progress = dump["progress"];
    EXPECT_EQ(progress["GoldCurrent"], 1000);
    EXPECT_EQ(progress["GoldTotal"], 900);
    EXPECT_EQ(progress["PlayerLevel"], 3);
    EXPECT_EQ(progress["HigestLevel"], 1);
    EXPECT_EQ(progress["MissionLevel"], 1);
    EXPECT_EQ(progress["TutorialCompleted"], true) << "the save went through the tutorial";
    EXPECT_EQ(progress["StatLevels"], Json({{"health", 1}, {"energy", 1}, {"hunger", 1}, {"water", 1}}));
    EXPECT_EQ(progress["AllyCount"], 0);
    EXPECT_EQ(progress["ChildCount"], 0);
    EXPECT_EQ(dump["hud"]["gold"], "0") << "the debug gold is not announced on the HUD";
    EXPECT_EQ(dump["hud"]["popup"], Json({{"active", false}, {"text", ""}}));

    MainConroller::Instance->RewardForKill(5);
    dump = Dump();
    EXPECT_EQ(dump["hud"]["gold"], "1005");
    EXPECT_EQ(dump["hud"]["popup"], Json({{"active", true}, {"text", "Level UP!"}}));
    EXPECT_EQ(dump["progress"]["PlayerLevel"], 4);
}

TEST_F(GameSceneTest, HudDumpIsNullOutsideTheGameScene) {
    Json dump = Dump();
    EXPECT_TRUE(dump["hud"].is_null());
    EXPECT_TRUE(dump["progress"].is_object());
}

}  // namespace
}  // namespace vantrel
