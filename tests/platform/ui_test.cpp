/*
 * Exercises the UI in a headless world: tests build canvases and widgets in code or from scene
 * text, send finger events through EventSystem, and check the resulting rects, looks, events and
 * input axes. GameObject::Create, EventSystem and Input are static and act on the engine of the
 * World alive at the time, so a World comes before any object, and tables whose cases alter the
 * scene make a new one per case. Screen positions are pixels with y pointing up, while widget
 * positions are canvas units; the two match at 1920x1080. Some changes show at once and others
 * only after a frame has run, which is why RunFrame stands between certain steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/SceneBuilder.h"
#include "platform/headless/World.h"
#include "platform/input/Input.h"
#include "platform/input/Joystick.h"
#include "platform/input/TouchControls.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "tests/platform/AllocationCounter.h"
#include "tests/platform/TempContent.h"

namespace vantrel {

// Hears what reaches its object: pointer down and up, and messages sent by content click bindings.
class PointerProbe : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    // Points at a list owned by the test. It may stay null: the handlers then drop the message,
    // and the probe still counts pointer events.
    std::vector<std::string>* log = nullptr;
    int downs = 0, ups = 0;
    bool OnPointerDown(const PointerEvent&) override { return ++downs, true; }
    bool OnPointerUp(const PointerEvent&) override { return ++ups, true; }
    void Messages(MessageTable& m) override {
        // One message name with two signatures. The logged text shows which was chosen: "message"
        // without an argument, "message 2" for an int argument of 2.
        m("Hit", +[](PointerProbe& p) {
            if (p.log) p.log->push_back("message");
        });
        m("Hit", +[](PointerProbe& p, int value) {
            if (p.log) p.log->push_back(Str("message ", value));
        });
    }
};
// Lets scene text name this type, as the button test does with "type": "PointerProbe".
VANTREL_COMPONENT(PointerProbe);

namespace {

// The middle of a 1920x1080 screen, so a default MakeButton lies under it.
constexpr glm::vec2 Centre{960, 540};

GameObject& Canvas_(const char* name, int sorting_order = 0) {
    GameObject& go = GameObject::Create(name);
    go.AddComponent<Canvas>().sorting_order = sorting_order;
    return go;
}

// Anchors and pivot keep their defaults, which centre the child on its parent: position {-300, 0}
// on a full-size canvas puts the middle at pixel 660, 540.
GameObject& Rect(const char* name, GameObject& parent, glm::vec2 position, glm::vec2 size) {
    GameObject& go = GameObject::Create(name, &parent.transform());
    auto& rt = go.AddComponent<RectTransform>();
    rt.anchored_position = position;
    rt.size_delta = size;
    return go;
}

// The Image is what a press hits, and the Button is what reacts to it; with its raycast_target
// off, presses pass through to whatever lies below.
Button& MakeButton(const char* name, GameObject& parent, glm::vec2 position = {0, 0},
                   glm::vec2 size = {200, 200}) {
    GameObject& go = Rect(name, parent, position, size);
    go.AddComponent<Image>();
    return go.AddComponent<Button>();
}

// Ignores both results on purpose, so callers can also tap where nothing should react.
void Tap(glm::vec2 p, int finger = 0) {
    EventSystem::PointerDown(finger, p);
    EventSystem::PointerUp(finger, p);
}

// Compares to a thousandth of a pixel, because the rects come out of float scaling.
void ExpectRect(const UiRect& r, glm::vec2 min, glm::vec2 max, const std::string& label) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3) << label;
    EXPECT_NEAR(r.min.y, min.y, 1e-3) << label;
    EXPECT_NEAR(r.max.x, max.x, 1e-3) << label;
    EXPECT_NEAR(r.max.y, max.y, 1e-3) << label;
}

TEST(RectTransform, PlacesByAnchorsPivotAndScaleAtTheScreenSize) {
    struct Case {
        const char* name;
        glm::vec2 anchor_min, anchor_max, pivot, position, size;
        glm::vec3 scale;
        bool in_bottom_left_panel;
        glm::vec2 min, max;
    };
    // Half the reference resolution: every canvas unit is half a pixel.
    // clang-format off
    const Case cases[] = {
        {"centred",                {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0},     {200, 100}, {1, 1, 1}, false, {430, 245}, {530, 295}},
        {"stretched with insets",  {0, 0},     {1, 1},     {.5f, .5f}, {0, 0},     {-40, -20}, {1, 1, 1}, false, {10, 5},    {950, 535}},
        {"top right corner",       {1, 1},     {1, 1},     {1, 1},     {-10, -20}, {100, 50},  {1, 1, 1}, false, {905, 505}, {955, 530}},
        {"left half of a panel",   {0, 0},     {.5f, 1},   {0, 0},     {0, 0},     {0, 0},     {1, 1, 1}, true,  {50, 50},   {150, 150}},
        {"scaled about its pivot", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0},     {100, 100}, {2, 2, 1}, false, {430, 220}, {530, 320}},
    };
    // clang-format on
    for (const Case& c : cases) {
        World world;
        EventSystem::SetScreenSize({960, 540});
        GameObject& canvas = Canvas_("Canvas");
        GameObject* parent = &canvas;
        if (c.in_bottom_left_panel) {
            GameObject& panel = Rect("Panel", canvas, {100, 100}, {400, 200});
            auto* rt = panel.GetComponent<RectTransform>();
            // With anchors and pivot in the corner, the position is that of the panel's own
            // corner. At half scale the panel covers 50 to 250 by 50 to 150 pixels, so its left
            // half ends at x = 150.
            rt->anchor_min = rt->anchor_max = rt->pivot = {0, 0};
            parent = &panel;
        }
        GameObject& go = Rect(c.name, *parent, c.position, c.size);
        go.transform().SetLocalScale(c.scale);
        auto* rt = go.GetComponent<RectTransform>();
        rt->anchor_min = c.anchor_min;
        rt->anchor_max = c.anchor_max;
        rt->pivot = c.pivot;
        auto rect = rt->ScreenRect();
        ASSERT_TRUE(rect) << c.name;
        // For the top right corner case, 100x50 units are 50x25 pixels and the offset {-10, -20}
        // is {-5, -10}. The pivot {1, 1} puts the rect's maximum at 960 - 5 and 540 - 10, which is
        // {955, 530}, and the minimum at {905, 505}.
        ExpectRect(*rect, c.min, c.max, c.name);
    }

    World world;
    GameObject& canvas = Canvas_("Canvas");
    GameObject& stretched = Rect("Stretched", canvas, {0, 0}, {0, 0});
    auto* rt = stretched.GetComponent<RectTransform>();
    rt->anchor_min = {0, 0};
    rt->anchor_max = {0.5f, 1};
    // SetSize must allow for what the anchors already stretch. They span 960 by 1080 units here,
    // so reaching 500 by 300 takes a size_delta of {-460, -780}.
    rt->SetSize({500, 300});
    EXPECT_NEAR(rt->LocalSize().x, 500, 1e-3);
    EXPECT_NEAR(rt->LocalSize().y, 300, 1e-3);
    EXPECT_FALSE(GameObject::Create("Loose").AddComponent<RectTransform>().ScreenRect()) << "no canvas above";

    // A wide screen: matching width keeps 1 unit per pixel, matching height halves it, halfway blends in log
    // space.
    Canvas& c = *canvas.GetComponent<Canvas>();
    // At 1920x540 the width ratio is 1 and the height ratio 0.5. Halfway in log space is the
    // square root of 0.5, about 0.707, where a plain average would give 0.75.
    const std::pair<float, float> matches[] = {{0.0f, 1.0f}, {1.0f, 0.5f}, {0.5f, std::sqrt(0.5f)}};
    for (auto [match, scale] : matches) {
        c.match_width_or_height = match;
        EXPECT_NEAR(c.ScaleFactor({1920, 540}), scale, 1e-5) << match;
    }
}

TEST(Canvas, ShorterSideScalingKeepsItsMinimumSizeAndSafeAreaCanvasesStayInside) {
    // Reference 1920x1080, at least 1800x900 units: the shorter side sets the scale unless the canvas would
    // come out narrower than the layout needs.
    struct Case {
        glm::vec2 screen;
        float scale;
    };
    // At 1280x720 the shorter side gives 720 / 1080, leaving 1920 units of width, which is enough.
    // At 1024x768 it would give 768 / 1080 and only 1440 units, so the scale drops to 1024 / 1800
    // to keep the 1800.
    const Case cases[] = {{{1280, 720}, 720.0f / 1080}, {{720, 1280}, 720.0f / 1800}, {{2400, 1080}, 1.0f},
                          {{1024, 768}, 1024.0f / 1800}, {{1080, 1080}, 1080.0f / 1800}};
    World world;
    GameObject& canvas = Canvas_("Canvas");
    Canvas& cv = *canvas.GetComponent<Canvas>();
    cv.scale_mode = CanvasScaleMode::ScaleWithShorterSide;
    cv.min_size = {1800, 900};
    for (const Case& c : cases)
        EXPECT_NEAR(cv.ScaleFactor(c.screen), c.scale, 1e-5) << c.screen.x << "x" << c.screen.y;

    // Without a minimum size, the shorter side alone sets the scale in the checks that follow.
    cv.min_size = {0, 0};
    cv.fit_safe_area = true;
    EventSystem::SetScreenSize({2400, 1080});
    // The order is left, top, right, bottom. On 2400x1080 this leaves x from 100 to 2260 and y
    // from 60 to 1060.
    EventSystem::SetSafeInsets(100, 20, 140, 60);
    GameObject& corner = Rect("BottomLeft", canvas, {0, 0}, {100, 100});
    auto* rt = corner.GetComponent<RectTransform>();
    rt->anchor_min = rt->anchor_max = rt->pivot = {0, 0};
    GameObject& top_right = Rect("TopRight", canvas, {0, 0}, {100, 100});
    rt = top_right.GetComponent<RectTransform>();
    rt->anchor_min = rt->anchor_max = rt->pivot = {1, 1};
    // The safe area is 2160x1000 pixels: its shorter side against 1080 units.
    const float k = 1000.0f / 1080;
    ExpectRect(*corner.GetComponent<RectTransform>()->ScreenRect(), {100, 60}, {100 + 100 * k, 60 + 100 * k},
               "inside the bottom-left insets");
    ExpectRect(*top_right.GetComponent<RectTransform>()->ScreenRect(), {2260 - 100 * k, 1060 - 100 * k},
               {2260, 1060}, "inside the top-right insets");
    // Left and right together take 4000 of 2400 pixels, which would make the width negative.
    EventSystem::SetSafeInsets(2000, 0, 2000, 0);
    EXPECT_EQ(EventSystem::SafeArea().size(), glm::vec2(2400, 1080)) << "insets wider than the screen: all of it";
}

// Two overlapping buttons on a low canvas, and one on a higher canvas that comes first in the hierarchy.
struct Stack {
    // Members are built in declaration order, and that order is part of the setup: the high canvas
    // precedes the low one in the hierarchy, and "Over" is a later sibling than "Under", so it is
    // drawn and hit first.
    GameObject& high = Canvas_("High", 5);
    GameObject& low = Canvas_("Low", 0);
    Button& top = MakeButton("Top", high);
    Button& under = MakeButton("Under", low);
    Button& over = MakeButton("Over", low);
    std::vector<std::string> clicked;
    SubscriptionSet subs;
    Stack() {
        // Hidden at first so that the low canvas decides; the cases about canvas order show it
        // again. The listeners below capture this, so a Stack has to stay where it was built.
        top.gameObject().SetActive(false);
        for (Button* b : {&top, &under, &over})
            subs += b->onClick.Subscribe([this, b] { clicked.push_back(b->name()); });
    }
};

TEST(EventSystem, PressReachesTheTopmostShownRaycastTarget) {
    struct Case {
        const char* name;
        std::function<void(Stack&)> change;
        const char* clicked;
    };
    const Case cases[] = {
        {"later sibling on top", [](Stack&) {}, "Over"},
        {"not a raycast target lets it through",
         [](Stack& s) { s.over.GetComponent<Image>()->raycast_target = false; }, "Under"},
        {"inactive lets it through", [](Stack& s) { s.over.gameObject().SetActive(false); }, "Under"},
        {"higher canvas first, whatever the hierarchy", [](Stack& s) { s.top.gameObject().SetActive(true); },
         "Top"},
        {"disabled canvas is not there",
         [](Stack& s) {
             // The high button has to be shown first, or the press would miss it for being
             // inactive and the disabled canvas would prove nothing.
             s.top.gameObject().SetActive(true);
             s.high.GetComponent<Canvas>()->SetEnabled(false);
         },
         "Over"},
        {"a caption on the button passes the press to it",
         [](Stack& s) {
             // The text is hit first but handles no press itself, so the press climbs to the
             // button that is its parent.
             GameObject& label = Rect("Label", s.over.gameObject(), {0, 0}, {100, 40});
             label.AddComponent<Text>().raycast_target = true;
         },
         "Over"},
    };
    for (const Case& c : cases) {
        World world;
        Stack s;
        c.change(s);
        Tap(Centre);
        // The whole list is compared, so a press that also reached a button underneath would fail.
        EXPECT_EQ(s.clicked, std::vector<std::string>{c.clicked}) << c.name;
    }
}

TEST(EventSystem, ClickNeedsPressAndReleaseOnTheSameWidget) {
    World world;
    GameObject& canvas = Canvas_("Canvas");
    // On screen this covers 560 to 760 by 440 to 640 pixels, and the right button covers 1160 to
    // 1360 at the same height.
    Button& left = MakeButton("Left", canvas, {-300, 0});
    Button& right = MakeButton("Right", canvas, {300, 0});
    int clicks = 0;
    Subscription a = left.onClick.Subscribe([&] { ++clicks; });
    Subscription b = right.onClick.Subscribe([&] { ++clicks; });

    EventSystem::PointerDown(3, {660, 540});
    EXPECT_TRUE(left.pressed());
    // The finger moves onto the middle of the other button, but the press stays with the one where
    // it began.
    EventSystem::PointerMove(3, {1260, 540});
    EXPECT_TRUE(EventSystem::PointerUp(3, {1260, 540})) << "the pressed button hears the lift";
    EXPECT_FALSE(left.pressed());
    EXPECT_EQ(clicks, 0);
    // Dragged off and back again is still a click.
    EventSystem::PointerDown(3, {660, 540});
    // Over neither button. The lift at {700, 500} is back inside the left one, and only the place
    // of the lift decides whether the press becomes a click.
    EventSystem::PointerMove(3, {1500, 900});
    EventSystem::PointerUp(3, {700, 500});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(EventSystem::FingersDown(), 0);
}

TEST(Button, HiddenOrNonInteractableIgnoresClicks) {
    struct Case {
        const char* name;
        std::function<void(Button&)> change;
        bool reacts;
    };
    const Case cases[] = {
        {"shown and interactable", [](Button&) {}, true},
        {"not interactable", [](Button& b) { b.interactable = false; }, false},
        {"inactive", [](Button& b) { b.gameObject().SetActive(false); }, false},
        {"panel above inactive", [](Button& b) { b.gameObject().parent()->SetActive(false); }, false},
        {"button component disabled", [](Button& b) { b.SetEnabled(false); }, false},
        {"canvas disabled", [](Button& b) { Canvas::Of(b.gameObject())->SetEnabled(false); }, false},
    };
    for (const Case& c : cases) {
        World world;
        GameObject& canvas = Canvas_("Canvas");
        GameObject& panel = Rect("Panel", canvas, {0, 0}, {600, 600});
        Button& button = MakeButton("Button", panel);
        int clicks = 0;
        Subscription sub = button.onClick.Subscribe([&] { ++clicks; });
        c.change(button);
        // Two routes are tried: a scripted click on the object, then a tap at its place on the
        // screen. A button that reacts therefore counts 2, and one that does not counts 0.
        EXPECT_EQ(EventSystem::Click(button.gameObject()), c.reacts) << c.name;
        Tap(Centre);
        EXPECT_EQ(clicks, c.reacts ? 2 : 0) << c.name;
        // The scripted click must lift its finger even when it is refused.
        EXPECT_EQ(EventSystem::FingersDown(), 0) << c.name;
    }
}

TEST(Button, ContentMessagesThenListenersEachRemovable) {
    World world;
    Log::Capture cap;
    // The first binding sends Hit with the int 2; the second names a message PointerProbe does not
    // handle. The load still succeeds, keeping the first binding and dropping the second.
    ASSERT_TRUE(SceneBuilder::LoadSceneText(world.engine().activeScene(), R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Button", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "Button", "click_messages": [{"target": "probe", "message": "Hit", "arg": "Int", "int_arg": 2},
                                                {"target": "probe", "message": "Hiit"}]}]}]},
      {"id": "probe", "name": "Probe", "components": [{"type": "PointerProbe"}]}]})",
                                            "button test"));
    EXPECT_EQ(cap.Count(LogLevel::Error), 1) << "the misspelt message is refused at load";
    EXPECT_TRUE(cap.Contains("button test: Canvas/Button .click_messages[1]: no component of Probe takes the "
                             "message 'Hiit'"));
    GameObject& go = *GameObject::Find("Canvas/Button");
    Button& button = *go.GetComponent<Button>();
    std::vector<std::string> ran;
    GameObject::Find("Probe")->GetComponent<PointerProbe>()->log = &ran;

    Subscription first = button.onClick.Subscribe([&] { ran.push_back("first"); });
    // Declared before it is assigned so the listener can refer to its own subscription and end it
    // while the event is being sent. The listener after it must still be called.
    Subscription once;
    once = button.onClick.Subscribe([&] {
        ran.push_back("once");
        once.Reset();
    });
    Subscription last = button.onClick.Subscribe([&] { ran.push_back("last"); });

    EXPECT_TRUE(EventSystem::Click(go));
    // The content binding runs first, then the listeners in the order they subscribed.
    EXPECT_EQ(ran, (std::vector<std::string>{"message 2", "first", "once", "last"}));
    EXPECT_EQ(cap.Count(LogLevel::Warning), 0) << "the refused binding is gone";
    ran.clear();
    first.Reset();
    EXPECT_TRUE(EventSystem::Click(go));
    EXPECT_EQ(ran, (std::vector<std::string>{"message 2", "last"}));
    // Count covers code listeners only: "last" remains, while the content binding that just ran is
    // not included.
    EXPECT_EQ(button.onClick.Count(), 1u);
}

// Handles one message whose name is too long for a string's own buffer.
struct LongNameProbe : Component {
    int heard = 0;
    void Messages(MessageTable& m) override {
        // At 36 characters the name does not fit the internal buffer of common std::string
        // implementations, so a copy made during a click would take heap and show in the counter.
        m("AMessageNameTooLongForTheSmallBuffer", +[](LongNameProbe& p) { ++p.heard; });
    }
};
VANTREL_COMPONENT(LongNameProbe);

// A script taps all the time, shown buttons and hidden ones alike: once warm, no tap takes heap while nobody
// reads info lines.
TEST(Button, ScriptedTapsTakeNoHeapOnceWarm) {
    World world;
    Log::SetEcho(false);
    // Capturing from warnings up and turning the echo off leaves info lines without a reader,
    // which is the condition for clicks to skip building them.
    Log::Capture warnings(LogLevel::Warning);
    ASSERT_TRUE(SceneBuilder::LoadSceneText(world.engine().activeScene(), R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Shown", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "Button", "click_messages": [
            {"target": "probe", "message": "AMessageNameTooLongForTheSmallBuffer"}]}]},
        {"name": "Hidden", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "Button"}]}]},
      {"id": "probe", "name": "Probe", "components": [{"type": "LongNameProbe"}]}]})",
                                            "tap test"));
    GameObject& shown = *GameObject::Find("Canvas/Shown");
    // Looked up through the parent's transform, which also finds a child that is inactive.
    Transform* hidden_transform = shown.transform().parent()->Find("Hidden");
    ASSERT_NE(hidden_transform, nullptr);
    GameObject* hidden = &hidden_transform->gameObject();
    auto& probe = *GameObject::Find("Probe")->GetComponent<LongNameProbe>();
    // One click of each kind before counting, so memory taken once on first use is not held
    // against the later ones.
    EXPECT_TRUE(EventSystem::Click(shown));
    EXPECT_FALSE(EventSystem::Click(*hidden));
    {
        // Lives only for the loop. The count is read inside the same block, before any later step
        // can allocate.
        AllocationCounter counter;
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(EventSystem::Click(shown));
            EXPECT_FALSE(EventSystem::Click(*hidden));
        }
        EXPECT_EQ(counter.count(), 0u);
    }
    // One warming click and three counted ones; the hidden button sends nothing.
    EXPECT_EQ(probe.heard, 4);
    EXPECT_TRUE(warnings.lines().empty());
    // Someone who reads info lines still gets the hidden button's.
    Log::Capture all;
    EXPECT_FALSE(EventSystem::Click(*hidden));
    EXPECT_TRUE(all.Contains("Hidden is not shown"));
}

TEST(Button, LookFollowsPressAndInteractable) {
    World world;
    Button& button = MakeButton("Button", Canvas_("Canvas"));
    Image& image = *button.GetComponent<Image>();
    EXPECT_EQ(image.DrawColor(), button.colors.normal);
    // Press and release change the look at once, without a frame.
    EventSystem::PointerDown(0, Centre);
    EXPECT_EQ(image.DrawColor(), button.colors.pressed);
    EventSystem::PointerUp(0, Centre);
    EXPECT_EQ(image.DrawColor(), button.colors.normal);
    button.interactable = false;
    // interactable is a plain field, so the image only learns of the change when a frame runs.
    world.RunFrame();
    EXPECT_EQ(image.DrawColor(), button.colors.disabled);

    button.interactable = true;
    button.transition = SelectableTransition::SpriteSwap;
    // The sprite has no pixels; it only serves to be recognised when the image draws it.
    button.pressed_sprite = Asset<Sprite>(Sprite::FromPixels(nullptr, {}, {}, "pressed"));
    EventSystem::PointerDown(0, Centre);
    EXPECT_EQ(image.DrawSprite(), button.pressed_sprite);
    // Lifting the finger takes the swapped sprite away again, and as the image has none of its
    // own, none is left to draw.
    EventSystem::ReleaseAll();
    EXPECT_FALSE(image.DrawSprite());
}

TEST(Button, LookMovesToTheGraphicThatReplacesItsOwn) {
    World world;
    Button& button = MakeButton("Button", Canvas_("Canvas"));
    button.interactable = false;
    button.transition = SelectableTransition::SpriteSwap;
    button.disabled_sprite = Asset<Sprite>(Sprite::FromPixels(nullptr, {}, {}, "disabled"));
    world.RunFrame();
    EXPECT_EQ(button.GetComponent<Image>()->DrawSprite(), button.disabled_sprite);

    // The widget's own image goes and a text takes its place, then an image again: each frame's look goes to
    // the graphic the object has now.
    Destroy(button.GetComponent<Image>());
    // Destroy needs this frame to take effect. It also makes the button live through a frame with
    // no graphic on its object.
    world.RunFrame();
    Text& text = button.gameObject().AddComponent<Text>();
    // A text has no sprite to swap, so the look has to be a tint to be seen on it.
    button.transition = SelectableTransition::ColorTint;
    world.RunFrame();
    EXPECT_EQ(text.DrawColor(), button.colors.disabled);
    // Removed at once, so the new image can be added without a frame in between.
    DestroyImmediate(&text);
    Image& image = button.gameObject().AddComponent<Image>();
    button.transition = SelectableTransition::SpriteSwap;
    world.RunFrame();
    EXPECT_EQ(image.DrawSprite(), button.disabled_sprite);
}

TEST(EventSystem, ScriptedPressOnACoveredWidgetDoesNothing) {
    World world;
    Log::Capture cap;
    GameObject& canvas = Canvas_("Canvas");
    Button& button = MakeButton("Pause", canvas);
    // A later sibling the size of the screen, so it lies over the whole pause button.
    Button& overlay = MakeButton("Overlay", canvas, {0, 0}, {1920, 1080});
    int pauses = 0, overlays = 0;
    Subscription a = button.onClick.Subscribe([&] { ++pauses; });
    Subscription b = overlay.onClick.Subscribe([&] { ++overlays; });

    // A scripted click first looks at what a finger at that place would reach. Since that is the
    // overlay, it refuses and clicks neither button, and the log names the widget in the way.
    EXPECT_FALSE(EventSystem::Click(button.gameObject()));
    EXPECT_EQ(pauses + overlays, 0);
    EXPECT_TRUE(cap.Contains("would reach Canvas/Overlay"));
    EXPECT_FALSE(EventSystem::PointerUpOn(button.gameObject())) << "nothing was pressed";
    overlay.gameObject().SetActive(false);
    EXPECT_TRUE(EventSystem::Click(button.gameObject()));
    EXPECT_EQ(pauses, 1);
}

TEST(Slider, PointerDownAndUpReachEveryComponentOnItsObject) {
    World world;
    GameObject& go = Rect("Height", Canvas_("Canvas"), {0, 0}, {400, 40});
    go.AddComponent<Image>();
    // Slider and probe share one object and both handle the pointer; neither may keep the event
    // from the other.
    Slider& slider = go.AddComponent<Slider>();
    PointerProbe& probe = go.AddComponent<PointerProbe>();
    std::vector<float> heard;
    Subscription sub = slider.onValueChanged.Subscribe([&](float v) { heard.push_back(v); });

    // The slider spans 760 to 1160 pixels, so 860 is 100 of 400 along, which gives 0.25.
    EventSystem::PointerDown(1, {860, 540});  // a quarter along
    EXPECT_EQ(probe.downs, 1);
    EXPECT_FLOAT_EQ(slider.value(), 0.25f);
    // The slider keeps following the finger that pressed it, even outside its rect, and the value
    // is held at the maximum.
    EventSystem::PointerMove(1, {2000, 900});  // far past the end, off the slider
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    EventSystem::PointerUp(1, {2000, 900});
    EXPECT_EQ(probe.ups, 1);
    // One entry per change of value; the lift moved nothing and so adds none.
    EXPECT_EQ(heard, (std::vector<float>{0.25f, 1.0f}));

    // A press by object lands in the middle of its rect, hence the value 0.5.
    EXPECT_TRUE(EventSystem::PointerDownOn(go));
    EXPECT_FLOAT_EQ(slider.value(), 0.5f) << "pressed in the middle";
    EXPECT_TRUE(EventSystem::PointerUpOn(go));
    EXPECT_EQ(probe.downs, 2);
    EXPECT_EQ(probe.ups, 2);
}

TEST(Slider, ValueClampsAndRoundsAndNotifiesOnChange) {
    struct Case {
        float min, max;
        bool whole;
        float set, expect;
    };
    // Whole numbers round to the nearest: 3.4 gives 3 and 3.6 gives 4. With a minimum of 2, 0.4
    // ends at 2 rather than 0. NaN falls back to the minimum instead of passing through the clamp.
    const Case cases[] = {
        {0, 1, false, 1.5f, 1}, {0, 1, false, -2, 0},
        {0, 10, true, 3.4f, 3}, {0, 10, true, 3.6f, 4},
        {2, 10, true, 0.4f, 2}, {0, 1, false, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    World world;
    GameObject& go = GameObject::Create("Slider");
    Slider& slider = go.AddComponent<Slider>();
    for (const Case& c : cases) {
        slider.min_value = c.min;
        slider.max_value = c.max;
        slider.whole_numbers = c.whole;
        // Starts from an end that differs from the expected value, so the first SetValue is a real
        // change: when 1 is expected in 0 to 1 it starts at 0, otherwise at the maximum. It stays
        // silent, and nobody listens yet.
        slider.SetValueWithoutNotify(c.expect == c.max ? c.min : c.max);
        std::vector<float> heard;
        Subscription sub = slider.onValueChanged.Subscribe([&](float v) { heard.push_back(v); });
        slider.SetValue(c.set);
        // The same value again must not notify a second time.
        slider.SetValue(c.set);
        EXPECT_FLOAT_EQ(slider.value(), c.expect) << c.set;
        EXPECT_EQ(heard, std::vector<float>{c.expect}) << "once, for the change: " << c.set;
    }
}

TEST(GridLayoutGroup, LaysActiveChildrenIntoThreeColumns) {
    struct Case {
        const char* extra;
        // Left and top offsets inside the grid of the first child and of the fourth.
        glm::vec2 first, fourth;
    };
    // Columns are 100 + 10 apart and rows 50 + 20, starting at {5, 7}, so the fourth child opens
    // row two at y = 77. From the upper right, the first child takes the third column at 5 + 220.
    // Filled downwards, six children make two rows, which puts the fourth in column two at 115.
    // Centred, the 320 units of cells leave 75 of the 395 free, and half of that moves them to
    // 42.5.
    const Case cases[] = {
        {"", {5, 7}, {5, 77}},
        {R"(, "start_corner": "UpperRight")", {225, 7}, {225, 77}},
        {R"(, "start_axis": "Vertical")", {5, 7}, {115, 77}},
        {R"(, "child_alignment": "UpperCenter")", {42.5f, 7}, {42.5f, 77}},
    };
    for (const Case& c : cases) {
        World world;
        // The extra text goes inside the grid component's braces and brings its own leading comma,
        // so the case without any still makes valid JSON.
        std::string scene = std::string(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
          "children": [{"name": "Grid", "components": [
            {"type": "RectTransform", "anchor_min": [0, 1], "anchor_max": [0, 1], "pivot": [0, 1], "size_delta": [400, 400]},
            {"type": "GridLayoutGroup", "cell_size": [100, 50], "spacing": [10, 20], "padding": {"left": 5, "top": 7},
             "constraint": "FixedColumnCount", "constraint_count": 3)") +
                            c.extra + R"(}], "children": [
            {"name": "c0", "components": [{"type": "RectTransform"}]},
            {"name": "c1", "components": [{"type": "RectTransform"}]},
            {"name": "c2", "components": [{"type": "RectTransform"}]},
            {"name": "off", "active": false, "components": [{"type": "RectTransform"}]},
            {"name": "c3", "components": [{"type": "RectTransform"}]},
            {"name": "c4", "components": [{"type": "RectTransform"}]},
            {"name": "c5", "components": [{"type": "RectTransform"}]}]}]}]})";
        Log::Capture cap;
        ASSERT_TRUE(SceneBuilder::LoadSceneText(world.engine().activeScene(), scene, "grid test"));
        // Stops on any complaint about the scene text, so the positions below are only judged with
        // the options really applied.
        ASSERT_EQ(cap.Count(LogLevel::Error) + cap.Count(LogLevel::Warning), 0) << c.extra;
        // The group places its children during a frame, not at load.
        world.RunFrame();
        // The grid's top-left corner is the screen's, so a cell's offsets are its distance from there.
        auto cell = [](const char* name, glm::vec2 at, const std::string& label) {
            GameObject* go = GameObject::Find(std::string("Canvas/Grid/") + name);
            ASSERT_NE(go, nullptr);
            // Offsets count down from the top, but screen y counts up from the bottom: an offset
            // of 7 with a 50 unit cell gives y from 1023 to 1073.
            ExpectRect(*go->GetComponent<RectTransform>()->ScreenRect(), {at.x, 1080 - at.y - 50},
                       {at.x + 100, 1080 - at.y}, label + " " + name);
        };
        cell("c0", c.first, c.extra);
        cell("c3", c.fourth, c.extra);
        // The inactive child sits between c2 and c3. If it took a cell, c3 would move on to x =
        // 115 in the first case.
        Transform* off = GameObject::Find("Canvas/Grid")->transform().Find("off");
        EXPECT_EQ(off->gameObject().GetComponent<RectTransform>()->anchored_position, glm::vec2(0))
            << "left alone";
    }
}

// The stick fills the middle of the screen, inside the touch controls group.
struct Stick {
    // Each member is the parent of a later one, so the declaration order must stay: canvas, group,
    // stick, knob, and then the joystick component on the stick.
    GameObject& canvas = Canvas_("Canvas");
    GameObject& group = Rect("Controls", canvas, {0, 0}, {1920, 1080});
    GameObject& stick = Rect("Joystick", group, {0, 0}, {300, 300});
    GameObject& knob = Rect("Knob", stick, {0, 0}, {80, 80});
    Joystick& joystick = stick.AddComponent<Joystick>();
    Stick() {
        group.AddComponent<TouchControls>();
        stick.AddComponent<Image>();
        joystick.dead_zone = 0.2f;
        // The joystick moves this rect to show the deflection, which the test reads back from its
        // anchored position.
        joystick.handle = knob.GetComponent<RectTransform>();
    }
    // Read through Input rather than from the joystick, so the path to the game's axes is covered
    // too.
    static glm::vec2 Axes() { return {Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")}; }
};

TEST(Joystick, DragSetsTheAxesBeyondTheDeadZoneAndReleaseZeroesThem) {
    struct Case {
        glm::vec2 offset, axes, knob;
    };
    // The range is 100 units. Past the dead zone the rest is stretched to the full scale: (0.6 -
    // 0.2) / (1 - 0.2) = 0.5. The dead zone applies to the length of the offset and not to each
    // axis, so {60, 80}, of length 100, keeps its direction and reads {0.6, 0.8}. The knob shows
    // the raw offset, even inside the dead zone.
    const Case cases[] = {
        {{10, 0}, {0, 0}, {10, 0}},          // inside the dead zone
        {{60, 0}, {0.5f, 0}, {60, 0}},       // 0.6 of the range reads 0.5 past a 0.2 dead zone
        {{0, -100}, {0, -1}, {0, -100}},     // full deflection down
        {{300, 0}, {1, 0}, {100, 0}},        // beyond the range: clamped, knob at the rim
        {{60, 80}, {0.6f, 0.8f}, {60, 80}},  // on the rim diagonally
    };
    World world;
    Stick s;
    for (const Case& c : cases) {
        EventSystem::PointerDown(7, Centre);
        EventSystem::PointerMove(7, Centre + c.offset);
        EXPECT_NEAR(Stick::Axes().x, c.axes.x, 1e-5);
        EXPECT_NEAR(Stick::Axes().y, c.axes.y, 1e-5);
        EXPECT_NEAR(s.knob.GetComponent<RectTransform>()->anchored_position.x, c.knob.x, 1e-3);
        EXPECT_NEAR(s.knob.GetComponent<RectTransform>()->anchored_position.y, c.knob.y, 1e-3);
        EventSystem::PointerUp(7, Centre + c.offset);
        // Compared exactly: a release must leave a true zero, not a small remainder that would
        // keep steering.
        EXPECT_EQ(Stick::Axes(), glm::vec2(0));
        EXPECT_EQ(s.knob.GetComponent<RectTransform>()->anchored_position, glm::vec2(0));
    }

    // A second finger on a held stick steers nothing; hiding the controls lets go of the stick.
    EventSystem::PointerDown(7, Centre + glm::vec2(100, 0));
    EventSystem::PointerDown(8, Centre + glm::vec2(-100, 0));
    EventSystem::PointerMove(8, Centre + glm::vec2(0, 100));
    // The first finger was put down 100 units to the right and never moved, so the deflection is
    // measured from the stick's centre and not from where the finger landed.
    EXPECT_EQ(Stick::Axes(), glm::vec2(1, 0));
    // No finger is lifted here; hiding the group alone has to end the hold and zero the axes.
    TouchControls::SetVisible(false);
    EXPECT_FALSE(TouchControls::Visible());
    EXPECT_EQ(Stick::Axes(), glm::vec2(0));
    EventSystem::PointerMove(7, Centre + glm::vec2(100, 0));
    EXPECT_EQ(Stick::Axes(), glm::vec2(0)) << "a hidden stick hears nothing";
    TouchControls::SetVisible(true);
    EXPECT_TRUE(TouchControls::Visible());
    EXPECT_TRUE(s.stick.activeInHierarchy());
}

TEST(EventSystem, ReleaseAllLiftsEveryFingerWithoutClicks) {
    World world;
    Stick s;
    // Lies 700 right of and 300 below the centre, clear of the stick, so each finger has its own
    // widget.
    Button& button = MakeButton("Jump", s.group, {700, -300});
    int clicks = 0;
    Subscription sub = button.onClick.Subscribe([&] { ++clicks; });
    glm::vec2 on_button = Centre + glm::vec2(700, -300);
    EventSystem::PointerDown(1, on_button);
    EventSystem::PointerDown(2, Centre);
    EventSystem::PointerMove(2, Centre + glm::vec2(0, 100));
    EXPECT_TRUE(button.pressed());
    EXPECT_EQ(Stick::Axes(), glm::vec2(0, 1));

    // Ends both holds at once. The button's finger is still over it, so an ordinary lift there
    // would have counted as a click.
    EventSystem::ReleaseAll();
    EXPECT_EQ(EventSystem::FingersDown(), 0);
    EXPECT_FALSE(button.pressed());
    EXPECT_FALSE(s.joystick.held());
    EXPECT_EQ(Stick::Axes(), glm::vec2(0));
    EXPECT_FALSE(EventSystem::PointerUp(1, on_button)) << "that finger is already up";
    EXPECT_EQ(clicks, 0);
}

// Records what Input reports during each frame's update.
class InputProbe : public Behaviour {
public:
    std::vector<std::string> frames;
    void Update() override {
        // Joins a word for each state that is true, so one string describes a frame, and an empty
        // one means that nothing happened in it.
        frames.push_back(Str(Input::BackPressed() ? "back " : "", Input::GetButtonDown("Jump") ? "down " : "",
                             Input::GetButton("Jump") ? "held " : "",
                             Input::GetButtonUp("Jump") ? "up" : ""));
    }
};

TEST(Input, PressesLastOneFrameAndAxesHoldPerEngine) {
    {
        // The braces end this world before the next one is made, so the last check sees a new
        // engine.
        World world;
        InputProbe& probe = GameObject::Create("Probe").AddComponent<InputProbe>();
        // Set between frames, so both wait for the next frame to begin; that way the whole of one
        // update sees them.
        Input::PressBack();
        Input::SetButton("Jump", true);
        EXPECT_FALSE(Input::BackPressed()) << "seen from the next frame";
        world.RunFrames(2);
        Input::SetButton("Jump", false);
        world.RunFrames(2);
        // Frame one has the press, frame two only the held button, frame three the release and
        // frame four nothing.
        EXPECT_EQ(probe.frames, (std::vector<std::string>{"back down held ", "held ", "up", ""}));
        EXPECT_FALSE(Input::BackPressed()) << "cleared when its frame ends";

        Log::Capture cap;
        // Out of range, so it is brought down to 1. Unlike a press it survives the five frames,
        // because an axis holds until it is set again.
        Input::SetAxis("Horizontal", 3);
        world.RunFrames(5);
        EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);
        // NaN is stored as 0, so it cannot spread into movement computed from the axis.
        Input::SetAxis("Vertical", std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
        EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
        EXPECT_EQ(Input::GetAxis("Unknown"), 0.0f);
    }
    World next;
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f) << "a new engine starts with fresh input";
}

TEST(Sprite, MissingFileWarnsOnceAndStillGivesASprite) {
    TempContent content;
    // The chunk structure of a 64x32 PNG is read, never its pixels; the CRCs are not checked.
    const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                 'I',  'H', 'D', 'R', 0,    0,    0,    64,   0, 0, 0, 32,
                                 8,    6,   0,   0,   0,    0,    0,    0,    0, 0, 0, 0, 0,
                                 'I',  'D', 'A', 'T', 0,    0,    0,    0,    0, 0, 0, 0,
                                 'I',  'E', 'N', 'D', 0,    0,    0,    0};
    // Ends inside a chunk that claims more bytes than there are: refused before any decoder sees it.
    content.Write("sprites/cut.png",
                  std::string(reinterpret_cast<const char*>(png), 33) + std::string("\0\0\1\0tRNS", 8));
    content.Write("sprites/ok.png", std::string_view(reinterpret_cast<const char*>(png), sizeof png));
    content.Write("sprites/junk.png", "not a picture");
    World world;
    Log::Capture cap;

    // The name gains the sprites folder and the .png ending. Size comes from the picture's header,
    // 64 by 32.
    auto ok = Sprite::LoadAsset("ok");
    ASSERT_TRUE(ok);
    EXPECT_FALSE(ok->missing());
    EXPECT_EQ(ok->path(), "sprites/ok.png");
    EXPECT_EQ(ok->rect(), glm::vec4(0, 0, 64, 32));
    EXPECT_EQ(Sprite::LoadAsset("ok"), ok) << "shared";

    // Five loads of four names: no such file, asked for twice, a text file, a picture that breaks
    // off inside a chunk, and a path leaving the sprites folder. Each gives a placeholder that
    // keeps the name it was asked by, so callers need no null check, and the repeated name does
    // not warn again.
    for (const char* name : {"typo", "typo", "junk", "cut", "../escape"}) {
        auto s = Sprite::LoadAsset(name);
        ASSERT_TRUE(s) << name;
        EXPECT_TRUE(s->missing()) << name;
        EXPECT_EQ(s->AssetName(), name);
    }
    EXPECT_EQ(cap.Count(LogLevel::Warning), 4) << "one per name";
    EXPECT_FALSE(Sprite::LoadAsset(""));

    // Loaded from content, a typo is a placeholder rather than an error.
    ASSERT_TRUE(SceneBuilder::LoadSceneText(world.engine().activeScene(),
                                            R"({"objects": [{"name": "Icon", "components": [
                                              {"type": "Image", "sprite": "typo", "fill_amount": 7}]}]})",
                                            "sprite test"));
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);
    Image& icon = *GameObject::Find("Icon")->GetComponent<Image>();
    EXPECT_TRUE(icon.sprite->missing());
    EXPECT_EQ(icon.fill_amount(), 1.0f) << "brought into range";

    // Four by two pixels at four bytes each take the 32 bytes.
    auto pixels = std::make_shared<RgbaImage>(RgbaImage{4, 2, std::vector<uint8_t>(32)});
    // The rect asks for 10 by 10 from x = 1, but only 4 - 1 = 3 columns and 2 rows are there.
    auto made = Sprite::FromPixels(pixels, {1, 0, 10, 10}, {2, 1});
    EXPECT_EQ(made->rect(), glm::vec4(1, 0, 3, 2)) << "clamped to the picture";
    EXPECT_EQ(made->pixels(), pixels.get());
}

TEST(Image, ContentMakesAFilledImage) {
    World world;
    Log::Capture cap;
    ASSERT_TRUE(SceneBuilder::LoadSceneText(world.engine().activeScene(),
                                            R"({"objects": [{"name": "Bar", "components": [
                                              {"type": "Image", "image_type": "Filled", "fill_method": "Vertical",
                                               "fill_amount": 0.5}]}]})",
                                            "filled image"));
    // Not a single line, so every key and enum name in the text was accepted.
    EXPECT_EQ(cap.lines().size(), 0u);
    Image& bar = *GameObject::Find("Bar")->GetComponent<Image>();
    EXPECT_EQ(bar.type, ImageType::Filled);
    EXPECT_EQ(bar.fill_method, FillMethod::Vertical);
}

TEST(Image, FilledRectFollowsMethodOriginAndAmount) {
    struct Case {
        ImageType type;
        FillMethod method;
        int origin;
        float amount;
        glm::vec2 min, max;
    };
    // Origin 0 fills from the left or the bottom, 1 from the right or the top: a quarter from the
    // right of 100 is 75 to 100. An amount of 2 counts as full, and a Simple image ignores the
    // amount, so even 0 leaves the whole rect.
    const Case cases[] = {
        {ImageType::Filled, FillMethod::Horizontal, 0, 0.25f, {0, 0}, {25, 50}},
        {ImageType::Filled, FillMethod::Horizontal, 1, 0.25f, {75, 0}, {100, 50}},
        {ImageType::Filled, FillMethod::Vertical, 1, 0.5f, {0, 25}, {100, 50}},
        {ImageType::Filled, FillMethod::Vertical, 0, 2.0f, {0, 0}, {100, 50}},
        {ImageType::Simple, FillMethod::Horizontal, 0, 0.0f, {0, 0}, {100, 50}},
    };
    World world;
    Image& image = GameObject::Create("Bar").AddComponent<Image>();
    for (const Case& c : cases) {
        image.type = c.type;
        image.fill_method = c.method;
        image.fill_origin = c.origin;
        image.SetFillAmount(c.amount);
        ExpectRect(image.FilledRect({{0, 0}, {100, 50}}), c.min, c.max, Str(int(c.method), " ", c.origin));
    }
    // NaN becomes 0, an empty bar, rather than reaching the rect arithmetic.
    image.SetFillAmount(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(image.fill_amount(), 0.0f);
}

TEST(InputField, TypesWithinTheCharacterLimitUntilTheEditEnds) {
    World world;
    GameObject& go = Rect("Name", Canvas_("Canvas"), {0, 0}, {400, 60});
    go.AddComponent<Image>();
    Text& shown = GameObject::Create("Shown", &go.transform()).AddComponent<Text>();
    InputField& field = go.AddComponent<InputField>();
    // Counts characters, not bytes, which the two-byte é below puts to the test.
    field.character_limit = 3;
    field.text_component = &shown;
    std::vector<std::string> changed, ended;
    Subscription a = field.onValueChanged.Subscribe([&](const std::string& t) { changed.push_back(t); });
    Subscription b = field.onEndEdit.Subscribe([&](const std::string& t) { ended.push_back(t); });

    field.Type("x");
    EXPECT_EQ(field.text(), "") << "typing needs the focus";
    // A click on the object is what gives the field its focus.
    EXPECT_TRUE(EventSystem::Click(go));
    EXPECT_TRUE(field.focused());
    field.Type("h\xC3\xA9\n");  // "hé" and a line feed, which is dropped
    // Two characters are in already, so only the first l fits; the rest is dropped without an
    // error.
    field.Type("llo");
    EXPECT_EQ(field.text(), "h\xC3\xA9l") << "three characters, four bytes";
    EXPECT_EQ(shown.text, field.text());
    // The first call removes the l, the second both bytes of é. Taking one byte would leave broken
    // UTF-8.
    field.Backspace();
    field.Backspace();
    EXPECT_EQ(field.text(), "h") << "a two-byte character goes whole";
    // Hiding the field ends the edit: the focus goes and onEndEdit reports the final text once.
    go.SetActive(false);
    EXPECT_FALSE(field.focused());
    // One entry per call that changed the text, not per character: "hé" arrives whole, and the x
    // typed without focus is absent.
    EXPECT_EQ(changed, (std::vector<std::string>{"h\xC3\xA9", "h\xC3\xA9l", "h\xC3\xA9", "h"}));
    EXPECT_EQ(ended, std::vector<std::string>{"h"});
}

}  // namespace
}  // namespace vantrel
