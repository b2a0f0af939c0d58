/*
 * Measures where touch targets and HUD boxes land on screens of different shapes. Each test opens
 * a shipped scene, brings up what it wants to measure and goes through the shape table: set the
 * screen size and insets, collect the laid-out nodes again, then compare their rectangles with the
 * safe area or with one another. The screen size and insets are static state of EventSystem, so
 * the fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/GameScreens.h"
#include "core/MainConroller.h"
#include "core/MenuController.h"
#include "core/StaticData.h"
#include "core/WinScreen.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiLayout.h"
#include "tests/core/ShellFixture.h"

namespace vantrel {
namespace {

// Phone shapes, each with the insets its notch, rounded corners and bars leave (left, top, right, bottom).
struct Shape {
    // Size and insets are in the same unit as the node rectangles, whose far edges are compared
    // with w and h directly.
    float w, h;
    float left, top, right, bottom;
};
// The first shape loses 110 on each side and 60 at the bottom, which leaves 2180 by 1020. The
// fifth has an inset on one side alone, so a layout that assumes equal margins is caught, and the
// last is the one shape taller than it is wide.
const Shape kShapes[] = {{2400, 1080, 110, 0, 110, 60}, {1920, 1080, 0, 0, 0, 0},      {1280, 720, 60, 24, 60, 30},
                         {1024, 768, 0, 40, 0, 40},    {2400, 1080, 0, 0, 140, 0},     {720, 1280, 0, 90, 0, 40}};

class SafeAreaScreens : public ShellFixture {
protected:
    // Without this the last shape measured would carry over into whatever test runs next in the
    // same process.
    void TearDown() override {
        EventSystem::SetSafeInsets(0, 0, 0, 0);
        EventSystem::SetScreenSize({1920, 1080});
        ShellFixture::TearDown();
    }
    // The tutorial has to be marked done before the load, so that the scene already finds it so
    // when it starts. A failed ASSERT in a helper leaves just the helper, not the test, which is
    // why callers go on to check the scene's Instance themselves.
    void Open(const char* scene, bool tutorial_done) {
        if (tutorial_done) TutorialDone();
        ASSERT_TRUE(world->LoadScene(scene));
        world->RunFrames(2);
    }

    // Every shown target a finger can press on the screen, except ones that catch a press anywhere on it (the
    // tutorial's tap-to-go-on), must lie in the safe area of every shape. `what` names the screen; `least` is
    // how many targets it must have at the very least, so a screen that failed to open fails here too.
    static void CheckTargets(const std::string& what, size_t least) {
        std::vector<UiNode> nodes;
        for (const Shape& s : kShapes) {
            // No frame runs between the new size and the collection, so the check relies on
            // Collect working from the size and insets in force at that moment.
            EventSystem::SetScreenSize({s.w, s.h});
            EventSystem::SetSafeInsets(s.left, s.top, s.right, s.bottom);
            const UiRect safe = EventSystem::SafeArea();
            const std::string label =
                Str(what, " at ", s.w, "x", s.h, " insets ", s.left, ",", s.top, ",", s.right, ",", s.bottom);
            UiLayout::Collect(nodes);
            size_t targets = 0;
            for (const UiNode& node : nodes) {
                // Asking for the interface instead of a concrete class brings in whatever reacts
                // to a press, not buttons alone.
                if (!node.object->GetComponent<IPointerDownHandler>()) continue;
                const UiRect& r = node.rect;
                // A rectangle that is flat in either direction has no area for a finger to hit.
                if (r.size().x <= 0 || r.size().y <= 0) continue;
                // Half a pixel of slack absorbs rounding: at 1920 wide, a rectangle from 0.4 to
                // 1919.6 still counts as covering the full width.
                if (r.min.x <= 0.5f && r.min.y <= 0.5f && r.max.x >= s.w - 0.5f && r.max.y >= s.h - 0.5f) continue;
                // The menu's other pages of levels wait beside the screen, out of a finger's reach.
                if (r.max.x <= 0 || r.min.x >= s.w || r.max.y <= 0 || r.min.y >= s.h) continue;
                // Counting comes after the filters, so `least` speaks of targets that are within
                // reach and not full-screen.
                ++targets;
                // The tolerance is far tighter here than in the full-screen test: a target that
                // sticks out by 0.1 fails.
                EXPECT_TRUE(r.min.x >= safe.min.x - 0.05f && r.min.y >= safe.min.y - 0.05f &&
                            r.max.x <= safe.max.x + 0.05f && r.max.y <= safe.max.y + 0.05f)
                    << label << ": " << node.object->Path() << " at (" << r.min.x << "," << r.min.y << ")-("
                    << r.max.x << "," << r.max.y << ") leaves the safe area (" << safe.min.x << "," << safe.min.y
                    << ")-(" << safe.max.x << "," << safe.max.y << ")";
            }
            EXPECT_GE(targets, least) << label;
        }
    }

    // Within one panel, no two targets a finger can press and no slider's handle may cover one another: a tap
    // on the edge of one would land on the other, and a handle hides the label or handle beside it.
    static void CheckApart(const std::string& what, const GameObject* panel) {
        // A null panel would match no ancestor below, and the check would then fail merely for
        // finding too few parts.
        ASSERT_NE(panel, nullptr) << what;
        std::vector<UiNode> nodes;
        for (const Shape& s : kShapes) {
            EventSystem::SetScreenSize({s.w, s.h});
            EventSystem::SetSafeInsets(s.left, s.top, s.right, s.bottom);
            UiLayout::Collect(nodes);
            // The handles need a pass of their own. A handle is known only through the slider that
            // refers to it, and its node may come before that slider's in the list.
            std::vector<const GameObject*> handles;
            for (const UiNode& node : nodes)
                if (const Slider* slider = node.object->GetComponent<Slider>(); slider && slider->handle_rect)
                    handles.push_back(&slider->handle_rect->gameObject());
            std::vector<const UiNode*> parts;
            for (const UiNode& node : nodes) {
                bool inside = false;
                // The walk begins at the node itself, so the panel's own node counts as inside as
                // well as those below it.
                for (const GameObject* o = node.object; o && !inside; o = o->parent()) inside = o == panel;
                if (!inside || node.rect.size().x <= 0 || node.rect.size().y <= 0) continue;
                const bool handle = std::find(handles.begin(), handles.end(), node.object) != handles.end();
                const UiRect& r = node.rect;
                const bool whole_screen =
                    r.min.x <= 0.5f && r.min.y <= 0.5f && r.max.x >= s.w - 0.5f && r.max.y >= s.h - 0.5f;
                // A handle takes part even without a press handler of its own. A full-screen
                // catcher is left out, since it would overlap all the other targets.
                if (handle || (node.object->GetComponent<IPointerDownHandler>() && !whole_screen))
                    parts.push_back(&node);
            }
            // With fewer than two parts the loops below compare nothing, and the check would pass
            // without having tested anything.
            EXPECT_GE(parts.size(), 2u) << what;
            // Starting j after i takes each pair once and keeps a part from being compared with
            // itself; four parts make six pairs.
            for (size_t i = 0; i < parts.size(); ++i)
                for (size_t j = i + 1; j < parts.size(); ++j) {
                    // A slider's handle lies on its own track.
                    const auto within = [](const GameObject* o, const GameObject* ancestor) {
                        for (; o; o = o->parent())
                            if (o == ancestor) return true;
                        return false;
                    };
                    // The test goes both ways because the order of the list does not say which of
                    // the two is the ancestor.
                    if (within(parts[i]->object, parts[j]->object) || within(parts[j]->object, parts[i]->object))
                        continue;
                    const UiRect& a = parts[i]->rect;
                    const UiRect& b = parts[j]->rect;
                    // Rectangles overlap when they cross on both axes by more than half a pixel.
                    // If a spans x from 100 to 200 and b from 199.6 to 300, then 199.6 is not
                    // below 199.5, so these neighbours pass.
                    const bool overlap = a.min.x < b.max.x - 0.5f && b.min.x < a.max.x - 0.5f &&
                                         a.min.y < b.max.y - 0.5f && b.min.y < a.max.y - 0.5f;
                    EXPECT_FALSE(overlap) << what << " at " << s.w << "x" << s.h << ": "
                                          << parts[i]->object->Path() << " and " << parts[j]->object->Path()
                                          << " overlap";
                }
        }
    }
};

TEST_F(SafeAreaScreens, TheMenuAndItsSettingsKeepTheirTargetsInside) {
    Open("menu", true);
    MenuController* menu = MenuController::Instance.get();
    ASSERT_NE(menu, nullptr);
    CheckTargets("menu", 5);
    ASSERT_TRUE(menu->settings);
    menu->settings->SetActive(true);
    CheckTargets("menu settings", 3);
    // The panel limits the comparison to its own tree. The menu's targets are still collected
    // while the settings are open, but they do not count as overlaps here.
    CheckApart("menu settings", menu->settings.get());
}

TEST_F(SafeAreaScreens, EveryPanelOfTheGameKeepsItsTargetsInside) {
    Open("game", true);
    GameScreens* screens = GameScreens::Instance.get();
    ASSERT_NE(screens, nullptr);
    // Each row tells how to bring a panel up, how to put it away and which object is its root. The
    // root is a function so that it is looked up at the time of the check, after the panel has
    // been opened.
    struct Panel {
        const char* name;
        size_t least;
        std::function<void()> open, close;
        std::function<const GameObject*()> root;
    } panels[] = {
        {"pause", 2, [&] { screens->OpenPause(); }, [&] { screens->Resume(); }, [&] { return screens->pause.get(); }},
        {"settings", 2, [&] { screens->OpenSettings(); }, [&] { screens->settings->Close(); },
         [&] { return &screens->settings->gameObject(); }},
        {"game menu", 2, [&] { screens->OpenGameMenu(); }, [&] { screens->CloseGameMenu(); },
         [&] { return screens->game_menu.get(); }},
        {"upgrades", 2,
         [&] {
             // The upgrades are reached through the game menu, so that is opened first, and the
             // two are closed in the reverse order.
             screens->OpenGameMenu();
             screens->OpenUpgrades();
         },
         [&] {
             screens->CloseUpgrades();
             screens->CloseGameMenu();
         },
         [&] { return &screens->upgrade->gameObject(); }},
        {"win", 1, [&] { screens->win->Show(100); }, [&] { screens->win->gameObject().SetActive(false); },
         [&] { return &screens->win->gameObject(); }},
        {"lose", 3, [] { MainConroller::Instance->lose_screen->SetActive(true); },
         [] { MainConroller::Instance->lose_screen->SetActive(false); },
         [] { return MainConroller::Instance->lose_screen.get(); }},
    };
    for (Panel& p : panels) {
        p.open();
        world->RunFrames(2);
        CheckTargets(p.name, p.least);
        CheckApart(p.name, p.root());
        // The panels share one world. One left open would add its targets to the count of the next
        // and could hide that the next failed to open.
        p.close();
        world->RunFrames(1);
    }
}

// The radar and the mission box are read at a glance during play: on every shape they lie in the safe area and
// no button of the HUD or the game's screens covers them.
TEST_F(SafeAreaScreens, TheRadarAndTheMissionBoxStayInSightOfThePlayer) {
    Open("game", true);
    std::vector<UiNode> nodes;
    for (const Shape& s : kShapes) {
        EventSystem::SetScreenSize({s.w, s.h});
        EventSystem::SetSafeInsets(s.left, s.top, s.right, s.bottom);
        const UiRect safe = EventSystem::SafeArea();
        const std::string label = Str(s.w, "x", s.h, " insets ", s.left, ",", s.top, ",", s.right, ",", s.bottom);
        UiLayout::Collect(nodes);
        size_t seen = 0;
        for (const UiNode& shown : nodes) {
            const std::string path = shown.object->Path();
            // The paths must match in full, so renaming or moving either object in the scene makes
            // the count at the end of the loop fail.
            if (path != "MissionsHUD/Radar" && path != "MissionsHUD/MissionBox") continue;
            ++seen;
            const UiRect& r = shown.rect;
            EXPECT_TRUE(r.min.x >= safe.min.x - 0.05f && r.min.y >= safe.min.y - 0.05f &&
                        r.max.x <= safe.max.x + 0.05f && r.max.y <= safe.max.y + 0.05f)
                << label << ": " << path << " at (" << r.min.x << "," << r.min.y << ")-(" << r.max.x << ","
                << r.max.y << ") leaves the safe area";
            // The search for covering targets takes in the nodes of the whole scene, since a
            // button of another screen can lie over the HUD just as well as one of its own.
            for (const UiNode& node : nodes) {
                if (!node.object->GetComponent<IPointerDownHandler>()) continue;
                const UiRect& b = node.rect;
                if (b.min.x <= 0.5f && b.min.y <= 0.5f && b.max.x >= s.w - 0.5f && b.max.y >= s.h - 0.5f) continue;
                const bool overlap = r.min.x < b.max.x - 0.5f && b.min.x < r.max.x - 0.5f &&
                                     r.min.y < b.max.y - 0.5f && b.min.y < r.max.y - 0.5f;
                EXPECT_FALSE(overlap) << label << ": " << node.object->Path() << " covers " << path;
            }
        }
        // Without an exact count, a radar or box that is not laid out at all would skip the checks
        // above and pass.
        EXPECT_EQ(seen, 2u) << label;
    }
}

TEST_F(SafeAreaScreens, TheTutorialKeepsItsTargetsInside) {
    // Clearing the progress brings back the state in which the tutorial has not been done, and
    // Open is told to leave it so. The minimum of 1 has to be met by something other than the
    // full-screen catcher, which CheckTargets leaves out.
    StaticData::ResetForTests();
    Open("game", false);
    ASSERT_TRUE(GameScreens::Instance && GameScreens::Instance->TutorialRunning());
    CheckTargets("tutorial", 1);
}

}  // namespace
}  // namespace vantrel
