/*
 * Tests the HUD's small widgets one at a time, each in a bare World with objects made in code and
 * references wired by hand. The World comes first in each test because the objects are created
 * into it; the test then triggers a widget, steps time with RunFrame or RunSeconds and reads back
 * what a player would see. Widgets change on whole frames, so times and alphas are checked with a
 * small margin around the exact moment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "core/CD_Button.h"
#include "core/DamagePopup.h"
#include "core/InGamePopup.h"
#include "core/Indicator.h"
#include "core/MonoPull.h"
#include "core/PopupInfo.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/base/Log.h"
#include "platform/headless/World.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMesh.h"

namespace vantrel {
namespace {

TEST(Indicator, ValueFillsTheBarAndOnlyAPanicChangeReachesTheAnimator) {
    World world;
    GameObject& go = GameObject::Create("Hunger");
    Image& fill = go.AddComponent<Image>();
    Animator& anim = go.AddComponent<Animator>();
    // The smallest controller that serves here: the one bool the bar writes, and a state for the
    // animator to be in.
    anim.controller = Asset<AnimatorController>(AnimatorController::FromText(
        R"({"parameters": [{"name": "LOW", "type": "bool"}], "states": [{"name": "Idle"}]})", "indicator"));
    Indicator& bar = go.AddComponent<Indicator>();
    bar.fill = &fill;
    bar.anim = &anim;
    world.RunFrame();

    bar.SetValue(0.25f);
    EXPECT_FLOAT_EQ(bar.Value(), 0.25f);
    EXPECT_FLOAT_EQ(fill.fill_amount(), 0.25f);

    bar.SetPanic(true);
    EXPECT_TRUE(anim.GetBool("LOW"));
    // Something else clears the parameter: a second identical write must leave the animator alone.
    anim.SetBool("LOW", false);
    bar.SetPanic(true);
    EXPECT_FALSE(anim.GetBool("LOW"));
    EXPECT_TRUE(bar.Panic());
    // Panic is still on inside the bar, so raising LOW by hand lets the next call show that a real
    // change to false is written through.
    anim.SetBool("LOW", true);
    bar.SetPanic(false);
    EXPECT_FALSE(anim.GetBool("LOW"));
    bar.SetPanic(false);
    anim.SetBool("LOW", true);
    bar.SetPanic(false);
    EXPECT_TRUE(anim.GetBool("LOW")) << "false written again does nothing";
}

// Members are initialised in the order they are declared, so the object must stay ahead of the
// components added to it. The timeout callback captures this, so a rig must not be copied or moved
// while its world runs.
struct CooldownRig {
    GameObject& go = GameObject::Create("Attack");
    Button& button = go.AddComponent<Button>();
    Image& fill = GameObject::Create("Fill", &go.transform()).AddComponent<Image>();
    CD_Button& cd = go.AddComponent<CD_Button>();
    int timeouts = 0;
    CooldownRig(float seconds) {
        // Starts switched off, so that finding it enabled after StartCD proves the cooldown turned
        // it on.
        fill.SetEnabled(false);
        cd.button = &button;
        cd.fill = &fill;
        cd.Init(seconds);
        cd.TimerTimeout = [this] { ++timeouts; };
    }
};

TEST(CD_Button, LocksForItsCooldownAndShowsTheTimeLeft) {
    World world;
    CooldownRig rig(2);
    world.RunFrame();
    EXPECT_TRUE(rig.cd.ReceiveMessage("StartCD")) << "the content binding's name";
    EXPECT_FALSE(rig.button.interactable);
    EXPECT_TRUE(rig.fill.enabled());
    EXPECT_FLOAT_EQ(rig.fill.fill_amount(), 1.0f);
    world.RunSeconds(1);
    // The fill is the share of time left: 1 of 2 seconds is 0.5.
    EXPECT_NEAR(rig.fill.fill_amount(), 0.5f, 0.02f);
    EXPECT_FALSE(rig.button.interactable);
    EXPECT_EQ(rig.timeouts, 0);
    // Brings the total to 2.05 s, just past the cooldown, leaving a few frames for the unlock to
    // happen.
    world.RunSeconds(1.05);
    EXPECT_TRUE(rig.button.interactable);
    EXPECT_FALSE(rig.fill.enabled());
    EXPECT_EQ(rig.timeouts, 1);
}

TEST(CD_Button, PauseHoldsTheCooldownAndHidingDoesNotLockTheButtonForGood) {
    World world;
    CooldownRig rig(2);
    world.RunFrame();
    rig.cd.StartCD();
    world.RunSeconds(0.5);
    Time::SetTimeScale(0);
    world.RunSeconds(3);
    // Half a second of two was used before the pause, so 1.5 / 2 = 0.75 is left, and three paused
    // seconds must not lower it.
    EXPECT_NEAR(rig.fill.fill_amount(), 0.75f, 0.02f) << "a paused game holds the cooldown";
    // The pause also hides the on-screen controls, which stops the button's routine.
    rig.go.SetActive(false);
    world.RunFrames(5);
    Time::SetTimeScale(1);
    rig.go.SetActive(true);
    // Counted time is now 0.5 + 1.45 = 1.95 s, so the button is still locked; the next 0.1 s
    // passes the 2 s mark. The frames spent hidden ran at time scale 0 and add nothing.
    world.RunSeconds(1.45);
    EXPECT_FALSE(rig.button.interactable);
    world.RunSeconds(0.1);
    EXPECT_TRUE(rig.button.interactable);
    EXPECT_FALSE(rig.fill.enabled());
    // Exactly one timeout: being hidden and shown again neither loses the callback nor repeats it.
    EXPECT_EQ(rig.timeouts, 1);
}

struct LineSample {
    double t;
    bool active;
    float alpha;
};

// Shows a message at t = 0 and records the line every frame for `seconds`.
std::vector<LineSample> RunMessage(World& world, PopupInfo& line, Text& label, double seconds) {
    std::vector<LineSample> samples;
    double start = Time::time();
    line.Show("Level UP!");
    // Samples are taken after each frame, so the first is already one frame past Show and the last
    // falls at or just beyond the requested time.
    while (Time::time() - start < seconds) {
        world.RunFrame();
        samples.push_back({Time::time() - start, line.gameObject().activeSelf(), label.color.a});
    }
    return samples;
}

TEST(PopupInfo, HoldsThenFadesThenHides) {
    struct Case {
        float show_time, flash_time;
        double opaque_until, hidden_at;
        double probe_t;
        float probe_alpha;
    };
    // The expected times follow one rule: the line lives for twice show_time, is opaque for the
    // first half, and then has an alpha of time left over flash_time, capped at 1. For show 2 and
    // flash 1, 0.5 s is left at 3.5, giving 0.5. For show 1 and flash 2, 0.5 s is left at 1.5,
    // giving 0.25.
    const Case cases[] = {
        {2, 1, 3, 4, 3.5, 0.5f},
        {1, 2, 1, 2, 1.5, 0.25f},  // the fade starts at alpha 0.5
        {2, 0, 4, 4, 3.5, 1.0f},   // no flash time: opaque until hidden, never a division by zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "show " << c.show_time << " flash " << c.flash_time);
        World world;
        GameObject& go = GameObject::Create("Message");
        Text& label = go.AddComponent<Text>();
        PopupInfo& line = go.AddComponent<PopupInfo>();
        line.label = &label;
        line.show_time = c.show_time;
        line.flash_time = c.flash_time;
        // Hidden beforehand, so the active samples also prove that Show switches the object on.
        go.SetActive(false);

        const double frame = 1.0 / 60;
        // The extra 0.2 s yields samples after the line should have gone.
        for (const LineSample& s : RunMessage(world, line, label, c.hidden_at + 0.2)) {
            if (s.t < c.opaque_until - frame) {
                EXPECT_TRUE(s.active) << s.t;
                EXPECT_FLOAT_EQ(s.alpha, 1.0f) << s.t;
            }
            if (s.t < c.hidden_at - frame) {
                EXPECT_TRUE(s.active) << s.t;
            }
            if (s.t > c.hidden_at + frame) {
                EXPECT_FALSE(s.active) << s.t;
            }
            // Half a frame either way picks out the sample nearest the probe time. Alpha moves by
            // at most 1/60 per frame in these cases, well inside the 0.03 tolerance.
            if (std::abs(s.t - c.probe_t) < frame / 2) {
                EXPECT_NEAR(s.alpha, c.probe_alpha, 0.03f) << s.t;
            }
            // Applies where the flash is longer than the show time: alpha then jumps from 1 to
            // about 1 / 2 as the fade begins, instead of sliding down from 1.
            if (std::abs(s.t - (c.opaque_until + frame)) < frame / 2 && c.show_time < c.flash_time) {
                EXPECT_NEAR(s.alpha, 0.5f, 0.03f) << "fade start";
            }
        }
        EXPECT_EQ(label.text, "Level UP!");
    }
}

TEST(PopupInfo, ANewMessageReplacesTheTextAndRestartsTheTiming) {
    World world;
    GameObject& go = GameObject::Create("Message");
    Text& label = go.AddComponent<Text>();
    PopupInfo& line = go.AddComponent<PopupInfo>();
    line.label = &label;
    line.show_time = 1;
    line.flash_time = 1;
    line.Show("first");
    world.RunSeconds(1.5);
    EXPECT_LT(label.color.a, 1.0f);
    EXPECT_TRUE(
        line.ReceiveMessage("Show", MessageArg{.kind = MessageArg::Kind::String, .string_value = "second"}));
    EXPECT_EQ(label.text, "second");
    EXPECT_FLOAT_EQ(label.color.a, 1.0f);
    // The first message would have ended at 2 s, only 0.5 s after the second arrived. At 1.9 s
    // into the second the line must still be up, and at 2.1 s it must be gone.
    world.RunSeconds(1.9);
    EXPECT_TRUE(go.activeSelf()) << "timed from the second message";
    world.RunSeconds(0.2);
    EXPECT_FALSE(go.activeSelf());
}

// A pool with a "Popup" key whose template floats text, and a camera to face.
struct PopupRig {
    GameObject& camera = GameObject::Create("Camera");
    GameObject& pool_object = GameObject::Create("Pool");
    MonoPull& pool = pool_object.AddComponent<MonoPull>();
    GameObject& group = GameObject::Create("Popup", &pool_object.transform());
    GameObject& original = GameObject::Create("PopupTemplate", &group.transform());

    PopupRig(float ttl, float fade_time) {
        camera.SetTag("MainCamera");
        camera.AddComponent<Camera>();
        original.SetActive(false);
        TextMesh& text = original.AddComponent<TextMesh>();
        InGamePopup& popup = original.AddComponent<InGamePopup>();
        popup.text = &text;
        popup.TTL = ttl;
        popup.speed = 2;
        popup.fade_time = fade_time;
        // Init runs last, once the template has its components and settings, so that what Pop
        // hands out carries them.
        pool.Init();
    }
    InGamePopup& Pop() { return *pool.Pop(InGamePopup::PoolKey)->GetComponent<InGamePopup>(); }
};

TEST(InGamePopup, RisesFadesAndGoesBackToThePoolAfterItsLifetime) {
    struct Case {
        const char* name;
        float ttl_given;
        double life;
        float alpha_at_half_life;
    };
    // Alpha is the time left over the fade time of 1, capped at 1. Halfway through a 2 s life 1 s
    // is left, so the text is still opaque; halfway through a 1 s life 0.5 s is left, so it is at
    // 0.5.
    const Case cases[] = {
        {"0 means the popup's own TTL", 0, 2, 1.0f},
        {"a one-second text fades over its whole life", 1, 1, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        PopupRig rig(/*ttl=*/2, /*fade_time=*/1);
        InGamePopup& popup = rig.Pop();
        GameObject& go = popup.gameObject();
        popup.Show(glm::vec3(1, 2, 3), Color(1, 0, 0, 1), "-12", c.ttl_given);
        TextMesh& text = *popup.text;
        EXPECT_EQ(text.text, "-12");
        EXPECT_EQ(text.sorting_order, 10);
        EXPECT_EQ(go.transform().position(), glm::vec3(1, 2, 3));

        world.RunSeconds(c.life / 2);
        EXPECT_NEAR(text.color.a, c.alpha_at_half_life, 0.03f);
        EXPECT_EQ(text.color.r, 1.0f);
        // It starts at height 2 and climbs 2 units a second: height 4 after 1 s in the first case,
        // 3 after 0.5 s in the second.
        EXPECT_NEAR(go.transform().position().y, 2 + 2 * c.life / 2, 0.05) << "rises at its speed";
        world.RunSeconds(c.life / 2 - 0.05);
        EXPECT_TRUE(go.activeSelf());
        world.RunSeconds(0.1);
        EXPECT_FALSE(go.activeSelf());
        // Getting the same object from Pop shows that it was really returned to the pool and not
        // merely hidden.
        EXPECT_EQ(&rig.Pop(), &popup) << "back in the pool, free";
    }
}

TEST(InGamePopup, AlwaysTurnsItsReadableSideToTheCamera) {
    World world;
    PopupRig rig(2, 1);
    const glm::vec3 point(5, 1, -3);
    const glm::vec3 cameras[] = {{5, 6, -20}, {30, 4, -3}, {-10, 12, 8}, {5, 0, 40}, {0.5f, 1, -3.2f}};
    for (const glm::vec3& at : cameras) {
        SCOPED_TRACE(testing::Message() << "camera at " << at.x << "," << at.y << "," << at.z);
        rig.camera.transform().SetPosition(at);
        InGamePopup& popup = rig.Pop();
        // A leftover tilt and turn, as a reused popup might have, which must be gone by the time
        // the rotation is checked.
        popup.transform().SetRotation(Euler(10, 137, 0));
        popup.Show(point, Color::White(), "+5", 0);
        world.RunFrames(2);
        Transform& t = popup.transform();
        // A text reads along its forward axis: it must point from the camera through the text, upright.
        glm::vec3 away = t.position() - at;
        // Height is dropped because the text turns about the vertical only. From the camera at (5,
        // 6, -20) the expected direction is straight along +Z, however far above the text the
        // camera is.
        away.y = 0;
        EXPECT_GT(glm::dot(t.forward(), glm::normalize(away)), 0.999f);
        EXPECT_NEAR(t.up().y, 1.0f, 1e-4f);
        // Two frames are far short of the 2 s lifetime, so the popup would not have gone back by
        // itself before the next round.
        rig.pool.Return(&popup.gameObject(), InGamePopup::PoolKey);
    }
}

TEST(DamagePopup, FlashesAndHidesOnItsAnimationEvent) {
    World world;
    GameObject& go = GameObject::Create("Damage");
    Animator& anim = go.AddComponent<Animator>();
    anim.controller = Asset<AnimatorController>(AnimatorController::FromText(R"({"states": [
        {"name": "Idle", "loop": true},
        {"name": "Flash", "length": 0.5, "events": [{"time": 0.5, "message": "AE_Hide"}]}]})",
                                                                             "damage"));
    DamagePopup& flash = go.AddComponent<DamagePopup>();
    flash.anim = &anim;
    go.SetActive(false);

    // The second round proves that Show can start the flash again after the object was switched
    // off at the end of the first.
    for (int round = 0; round < 2; ++round) {
        flash.Show();
        EXPECT_TRUE(go.activeSelf());
        // Checked before any frame has run, so Show itself must put the animator into Flash.
        EXPECT_TRUE(anim.GetCurrentStateInfo().IsName("Flash"));
        world.RunSeconds(0.4);
        EXPECT_TRUE(go.activeSelf());
        // Reaches 0.6 s, past the event at 0.5 s that sends AE_Hide; at 0.4 s the object still had
        // to be visible.
        world.RunSeconds(0.2);
        EXPECT_FALSE(go.activeSelf()) << "round " << round;
    }
}

}  // namespace
}  // namespace vantrel
