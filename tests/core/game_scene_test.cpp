/*
 * Runs the shipped game scene without a window and checks its wiring, the debug panel's effect on
 * progress, and the layout of the on-screen controls. Tests that need the scene call LoadGame
 * first, which sets the build flag and the save before loading. They then act through Press or
 * directly on scene objects, and read the outcome from the singletons, StaticData or the JSON that
 * Dump collects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameAutomation.h"
#include "core/MainConroller.h"
#include "core/MonoPull.h"
#include "core/Sounder.h"
#include "core/StaticData.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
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
        // The flag has to be set before the load, as it decides whether the debug panel is in the
        // scene: TestUI is absent with false, and GetGold can be pressed with true.
        Application::OverrideDevelopmentBuild(development);
        Log::Capture cap;
        TutorialDone();
        // A failed ASSERT leaves just this helper, not the test that called it, so tests check the
        // singletons again before using them.
        ASSERT_TRUE(world->LoadScene("game"));
        world->RunFrames(3);
        for (const LogLine& line : cap.lines())
            EXPECT_EQ(line.level, LogLevel::Info) << Log::LevelName(line.level) << ": " << line.text;
    }
    static bool Press(const char* button) {
        GameObject* go = GameObject::Find(button);
        EXPECT_NE(go, nullptr) << button;
        // EXPECT_NE does not stop the function, so the pointer is tested again before the click. A
        // missing button gives false, which the caller's ASSERT_TRUE turns into the end of the
        // test.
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
    // The pool reached through the controller and the one reached through the singleton must be
    // the same object, or the count below would describe a pool the controller does not use.
    EXPECT_EQ(MonoPull::Instance.get(), c.pull.get());
    // Four: as many texts as float at once in a long survival session, so play never copies another.
    EXPECT_EQ(MonoPull::Instance->Count("Popup"), 4) << "four ready-made floating texts";
    ASSERT_TRUE(Sounder::Instance);
    EXPECT_EQ(Sounder::Instance->Voices().size(), 5u);
    EXPECT_TRUE(StaticData::Audio.count("event") && StaticData::Audio.count("BtnDown"));
    EXPECT_EQ(GameObject::Find("TestUI"), nullptr) << "no debug panel outside development builds";
    EXPECT_EQ(GameObject::Find("GetGold"), nullptr);
}

TEST_F(GameSceneTest, DebugPanelButtonsChangeProgressAndTheDumpShowsIt) {
    LoadGame(true);
    // Throws away the names of clips started during loading, so that the check after the press
    // sees the press's own sound alone.
    Started();
    ASSERT_TRUE(Press("GetGold"));
    EXPECT_EQ(StaticData::GoldCurrent, 1000);
    EXPECT_EQ(StaticData::PlayerLevel, 2) << "1000 gold is one level-up";
    EXPECT_EQ(Started(), std::vector<std::string>{"BtnDown"});
    // The level stood at 1, the gold took it to 2, and this button adds one more without any gold.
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
    // The level has risen twice by now, yet the message line is still hidden and empty: the debug
    // buttons do not announce what they change.
    EXPECT_EQ(dump["hud"]["popup"], Json({{"active", false}, {"text", ""}}));

    // A real reward does reach the HUD. It shows the whole sum, 1000 from the debug button plus 5,
    // and not the reward alone; the level goes from 3 to 4 and the message line says so.
    MainConroller::Instance->RewardForKill(5);
    dump = Dump();
    EXPECT_EQ(dump["hud"]["gold"], "1005");
    EXPECT_EQ(dump["hud"]["popup"], Json({{"active", true}, {"text", "Level UP!"}}));
    EXPECT_EQ(dump["progress"]["PlayerLevel"], 4);
}

TEST_F(GameSceneTest, EveryWindowShapeLaysTheControlsOutApartInsideTheSafeArea) {
    LoadGame(true);
    // Every control the HUD can show, shown at once: the eat and ally buttons come and go in play.
    GameObject* touch = GameObject::Find("TouchControls");
    ASSERT_NE(touch, nullptr);
    for (const char* name : {"Eat", "Ally"}) {
        Transform* button = touch->transform().Find(name);
        ASSERT_NE(button, nullptr) << name;
        button->gameObject().SetActive(true);
    }
    struct Shape {
        float w, h;
        glm::vec4 insets;  // left, top, right, bottom
    };
    // The first four have no insets; the last two cut a border off the screen. At 2400x1080 with
    // insets 110, 0, 110, 60 the controls must stay within x 110 to 2290 and y 0 to 1020.
    const Shape shapes[] = {{720, 1280, {0, 0, 0, 0}},   {1280, 720, {0, 0, 0, 0}},
                            {2400, 1080, {0, 0, 0, 0}},  {1024, 768, {0, 0, 0, 0}},
                            {2400, 1080, {110, 0, 110, 60}}, {720, 1280, {0, 90, 0, 40}}};
    // Rects are x, y, width, height. The comparisons are strict, so controls that merely touch
    // pass: one at x 0 with width 50 and one at x 50 do not overlap, because 50 < 50 is false.
    const auto overlap = [](const Json& a, const Json& b) {
        return a[0].get<double>() < b[0].get<double>() + b[2].get<double>() &&
               b[0].get<double>() < a[0].get<double>() + a[2].get<double>() &&
               a[1].get<double>() < b[1].get<double>() + b[3].get<double>() &&
               b[1].get<double>() < a[1].get<double>() + a[3].get<double>();
    };
    ASSERT_TRUE(MainConroller::Instance && MainConroller::Instance->lose_screen);
    GameObject* lose = MainConroller::Instance->lose_screen.get();
    for (const Shape& shape : shapes) {
        EventSystem::SetScreenSize({shape.w, shape.h});
        EventSystem::SetSafeInsets(shape.insets.x, shape.insets.y, shape.insets.z, shape.insets.w);
        const std::string label = Str(shape.w, "x", shape.h, " insets ", shape.insets.x, ",", shape.insets.y, ",",
                                      shape.insets.z, ",", shape.insets.w);
        for (bool losing : {false, true}) {
            lose->SetActive(losing);
            // No frame runs between the new size and this dump, so the rects have to follow the
            // size and insets without waiting for an update.
            Json controls = Dump()["hud"]["controls"];
            std::vector<Json> mine;
            for (const Json& c : controls) {
                std::string name = c["name"];
                bool on_lose_screen = name == "Restart" || name == "LoadLast" || name == "Menu";
                // Keeps the lose screen's three buttons when it is shown and the others when it is
                // hidden. The two groups are not compared with each other.
                if (on_lose_screen == losing) mine.push_back(c);
            }
            // Without a minimum count an empty list would pass, since the loops below would check
            // nothing.
            EXPECT_GE(mine.size(), losing ? 3u : 7u) << label;
            for (size_t i = 0; i < mine.size(); ++i) {
                const Json& r = mine[i]["rect"];
                // The 0.05 of slack in these four checks absorbs rounding: with a left inset of
                // 110, an x of 109.95 still passes.
                EXPECT_GE(r[0].get<double>(), shape.insets.x - 0.05) << label << " " << mine[i]["name"];
                EXPECT_GE(r[1].get<double>(), shape.insets.y - 0.05) << label << " " << mine[i]["name"];
                EXPECT_LE(r[0].get<double>() + r[2].get<double>(), shape.w - shape.insets.z + 0.05)
                    << label << " " << mine[i]["name"];
                EXPECT_LE(r[1].get<double>() + r[3].get<double>(), shape.h - shape.insets.w + 0.05)
                    << label << " " << mine[i]["name"];
                // Phones play in landscape; the debug panel is for developers with a mouse.
                const std::string name = mine[i]["name"];
                const bool debug = name == "GetLvl" || name == "GetGold" || name == "Win" || name == "ClearData" ||
                                   name == "RefreshPlayer";
                // The shorter side decides, so a wide but thin button fails. Portrait shapes are
                // exempt from this check, though not from the bounds and overlap checks.
                if (shape.w > shape.h && !debug) {
                    EXPECT_GE(std::min(r[2].get<double>(), r[3].get<double>()), 40.0)
                        << label << " " << name << " is big enough for a finger";
                }
                // Starting at i + 1 compares each pair once and never a control with itself.
                for (size_t j = i + 1; j < mine.size(); ++j)
                    EXPECT_FALSE(overlap(r, mine[j]["rect"]))
                        << label << ": " << mine[i]["name"] << " overlaps " << mine[j]["name"];
            }
        }
    }
    // The insets are set through a static call and not through the world, so they are cleared by
    // hand. The checks in the loop are EXPECTs, so a failed layout still gets here.
    EventSystem::SetSafeInsets(0, 0, 0, 0);
}

// SetUp makes a world but loads no scene into it, so there is no HUD to describe, while progress
// is still written.
TEST_F(GameSceneTest, HudDumpIsNullOutsideTheGameScene) {
    Json dump = Dump();
    EXPECT_TRUE(dump["hud"].is_null());
    EXPECT_TRUE(dump["progress"].is_object());
}

}  // namespace
}  // namespace vantrel
