/*
 * Builds a Sounder from generated scene text, plays clips by name and compares what its voices are
 * playing after each step. The fixture fills StaticData::Audio with silent clips, WithChildren
 * writes the JSON, Load turns it into a live component, and Playing reads the voices back as clip
 * names. The clip table and Sounder::Instance are process-wide, so StaticData is reset on both
 * sides of a test.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/Sounder.h"
#include "core/StaticData.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Log.h"
#include "platform/content/SceneBuilder.h"
#include "platform/headless/World.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace vantrel {
namespace {

// The sample count is the length times the 1000 handed to Create, so 0.1 s gives 100 zero samples.
// Only the length matters here: it decides when a voice is free again.
std::shared_ptr<const AudioClip> Clip(const char* name, float seconds) {
    return AudioClip::Create(name, 1, 1000, std::vector<int16_t>(size_t(seconds * 1000), 0));
}

class SounderTest : public ::testing::Test {
protected:
    void SetUp() override {
        StaticData::ResetForTests();
        StaticData::Audio["long"] = Clip("long", 10);
        StaticData::Audio["short"] = Clip("short", 0.1f);
        StaticData::Audio["event"] = Clip("event", 0.5f);
    }
    void TearDown() override { StaticData::ResetForTests(); }

    Sounder& Load(const std::string& text) {
        // EXPECT rather than ASSERT, since gtest's fatal checks need a void function. The next
        // line dereferences both lookups, so the text must hold an object named Sounder with that
        // component.
        EXPECT_TRUE(SceneBuilder::LoadSceneText(world.engine().activeScene(), text, "sounder test"));
        return *GameObject::Find("Sounder")->GetComponent<Sounder>();
    }
    // The voice each source plays ("" when silent), in voice order.
    static std::vector<std::string> Playing(const Sounder& s) {
        std::vector<std::string> out;
        for (const Ref<AudioSource>& v : s.Voices())
            out.push_back(v && v->isPlaying() && v->clip ? v->clip->name() : "");
        return out;
    }

    World world;
};

// With with_sources false only Voice0 and Voice1 get an AudioSource, so child count and source
// count differ. count becomes SourcesCount, independent of children.
std::string WithChildren(int children, bool with_sources, int count = 5) {
    std::string kids;
    for (int i = 0; i < children; ++i)
        kids +=
            Str(i ? "," : "", R"({"name": "Voice)", i, R"(")",
                with_sources || i < 2 ? R"(, "components": [{"type": "AudioSource", "play_on_awake": false}])"
                                      : "",
                "}");
    return Str(R"({"objects": [{"name": "Sounder", "components": [{"type": "Sounder", "SourcesCount": )",
               count, R"(}], "children": [)", kids, "]}]}");
}

TEST_F(SounderTest, BuildsItsVoicesUnlessExactlyTheRightNumberIsInPlace) {
    struct Case {
        const char* name;
        int count, children;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"five in place are kept", 5, 5, {"Voice0", "Voice1", "Voice2", "Voice3", "Voice4"}},
        {"three are replaced", 5, 3, {"Source1", "Source2", "Source3", "Source4", "Source5"}},
        {"none are made", 5, 0, {"Source1", "Source2", "Source3", "Source4", "Source5"}},
        {"two voices", 2, 0, {"Source1", "Source2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The world lives through the whole loop, so the previous case's Sounder has to go first
        // or Find could return it.
        world.engine().ResetActiveScene(c.name);
        Log::Capture cap;
        Sounder& s = Load(WithChildren(c.children, true, c.count));
        EXPECT_EQ(Sounder::Instance.get(), &s);
        std::vector<std::string> names;
        // Had the three old children stayed beside the five new ones, this list would show eight
        // names.
        for (int i = 0; i < s.transform().childCount(); ++i)
            names.push_back(s.transform().GetChild(i)->name());
        EXPECT_EQ(names, c.names);
        ASSERT_EQ(s.Voices().size(), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i) {
            AudioSource* v = s.Voices()[i].get();
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->name(), c.names[i]);
            EXPECT_FALSE(v->play_on_awake);
            EXPECT_FALSE(v->loop);
            EXPECT_EQ(v->transform().localPosition(), glm::vec3(0));
        }
        EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0);
    }
}

TEST_F(SounderTest, PlaysOnTheFirstFreeVoiceAndReusesFinishedOnes) {
    Sounder& s = Load(WithChildren(0, true));
    s.Play("long");
    s.Play("long", 0.4f);
    EXPECT_EQ(Playing(s), (std::vector<std::string>{"long", "long", "", "", ""}));
    EXPECT_FLOAT_EQ(s.Voices()[1]->volume, 0.4f);
    s.Play("short");
    EXPECT_EQ(Playing(s), (std::vector<std::string>{"long", "long", "short", "", ""}));
    EXPECT_TRUE(s.IsPlaying("short"));
    // Longer than the 0.1 s of "short" and far less than the 10 s of "long", so just the third
    // voice falls free.
    world.RunSeconds(0.3);
    EXPECT_FALSE(s.IsPlaying("short"));
    s.Play("event");
    EXPECT_EQ(Playing(s), (std::vector<std::string>{"long", "long", "event", "", ""}))
        << "voice 3 is free again";
    s.PlayButtonSound();  // "BtnDown" is not among this test's clips
    // Indexes 0 to 2 are busy, so a sound would have shown up at 3.
    EXPECT_EQ(Playing(s)[3], "");
}

TEST_F(SounderTest, WhenEveryVoiceIsBusyARandomOneIsCutOff) {
    Sounder& s = Load(WithChildren(0, true));
    std::set<size_t> chosen;
    // With an even draw among five voices, twelve rounds would all hit the same one with a chance
    // of (1/5)^11, about one in 49 million.
    for (int round = 0; round < 12; ++round) {
        for (int i = 0; i < 5; ++i) s.Play("long");
        std::vector<std::string> before = Playing(s);
        ASSERT_EQ(before, std::vector<std::string>(5, "long"));
        s.Play("event");
        std::vector<std::string> after = Playing(s);
        int replaced = 0;
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i] == "event") ++replaced, chosen.insert(i);
        EXPECT_EQ(replaced, 1);
        // Frees the voices for the next round; otherwise its five "long" calls would cut off
        // voices and an "event" could survive into the before list.
        for (const Ref<AudioSource>& v : s.Voices()) v->Stop();
    }
    EXPECT_GT(chosen.size(), 1u) << "not always the same voice";
}

TEST_F(SounderTest, FewerSourcesThanTheCountStillPlaySafely) {
    // Five children, as many as SourcesCount, but only two carry a source: there are two voices, and a full
    // house draws among those two rather than past the end of the list.
    Sounder& s = Load(WithChildren(5, false));
    ASSERT_EQ(s.Voices().size(), 2u);
    // Two calls fill the voices and the other 18 each cut one off. An even draw over SourcesCount
    // would pick index 2, 3 or 4 three times in five.
    for (int i = 0; i < 20; ++i) s.Play("long");
    EXPECT_EQ(Playing(s), (std::vector<std::string>{"long", "long"}));
}

TEST_F(SounderTest, UnknownNamesAreReportedOnceAndTheEmptyNameIsSilence) {
    Sounder& s = Load(WithChildren(0, true));
    Log::Capture cap;
    s.Play("");
    EXPECT_EQ(cap.lines().size(), 0u);
    for (int i = 0; i < 3; ++i) s.Play("roar");
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(cap.Contains("roar"));
    EXPECT_FALSE(s.IsPlaying("roar"));
    EXPECT_EQ(Playing(s), std::vector<std::string>(5, ""));
    // The content bindings of buttons.
    EXPECT_TRUE(
        s.ReceiveMessage("Play", MessageArg{.kind = MessageArg::Kind::String, .string_value = "short"}));
    EXPECT_TRUE(s.IsPlaying("short"));
    // Accepted even though "BtnDown" has no clip here: the result says the message was handled,
    // not that a voice started.
    EXPECT_TRUE(s.ReceiveMessage("PlayButtonSound"));
}

}  // namespace
}  // namespace vantrel
