// Messages by name go through the tables components declare, and the loader refuses a binding nothing takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/SceneBuilder.h"
#include "platform/headless/World.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "tests/platform/TempContent.h"

namespace vantrel {

// Writes down every handler that runs, with its argument.
class MessageProbe : public Component {
public:
    // Handlers append in the order they run, so a test compares the full list and clears it before
    // sending the next message.
    std::vector<std::string> heard;
    void Ping() { heard.push_back("Ping"); }
    void Count(int n) { heard.push_back(Str("Count ", n)); }
    void Scale(float f) { heard.push_back(Str("Scale ", f)); }
    // A bool goes through Str as a number, so true is written down as "Toggle 1".
    void Toggle(bool b) { heard.push_back(Str("Toggle ", b)); }
    void Say(const std::string& s) { heard.push_back("Say " + s); }
    void Messages(MessageTable& m) override {
        m("Ping", &MessageProbe::Ping);
        m("Count", &MessageProbe::Count);
        m("Scale", &MessageProbe::Scale);
        m("Toggle", &MessageProbe::Toggle);
        m("Say", &MessageProbe::Say);
        // This is a second entry under "Say", for a send without an argument. Both stay in the
        // table because a handler is chosen by name and argument kind together. The plus turns the
        // lambda into a plain function pointer that the table can take.
        m("Say", +[](MessageProbe& p) { p.heard.push_back("Say nothing"); });
    }
};
VANTREL_COMPONENT(MessageProbe);

// Keeps its base's messages, answers one of them its own way and adds one.
class LoudProbe : public MessageProbe {
public:
    void Messages(MessageTable& m) override {
        // The base's entries go in first. The "Ping" declared after them takes the place of the
        // inherited one, so this probe writes "PING" alone and not "Ping" as well.
        MessageProbe::Messages(m);
        m("Ping", +[](LoudProbe& p) { p.heard.push_back("PING"); });
        m("Shout", +[](LoudProbe& p, std::string_view s) { p.heard.push_back(Str("Shout ", s)); });
    }
};
VANTREL_COMPONENT(LoudProbe);

namespace {

// Fills in all the values whatever the kind says. A "Count" sent with kind None still carries a 3,
// so its refusal must come from the kind and not from a missing value.
MessageArg Arg(MessageArg::Kind kind) {
    MessageArg a;
    a.kind = kind;
    a.int_value = 3;
    a.float_value = 0.5f;
    a.bool_value = true;
    a.string_value = "hi";
    return a;
}

// Sends one message at a time to an object that carries both probes and compares what each of them
// heard. A message that just one probe takes still counts as taken: "Shout" with a string leaves
// the plain list empty, puts "Shout hi" in the loud one, and SendMessage returns true.
TEST(Messages, ReachTheHandlerOfTheirNameAndArgumentOnEveryComponentThatTakesThem) {
    World world;
    GameObject& go = GameObject::Create("probe");
    auto& plain = go.AddComponent<MessageProbe>();
    auto& loud = go.AddComponent<LoudProbe>();
    using K = MessageArg::Kind;
    struct Case {
        const char* message;
        K arg;
        std::vector<std::string> plain, loud;
    };
    const Case cases[] = {
        {"Ping", K::None, {"Ping"}, {"PING"}},
        {"Count", K::Int, {"Count 3"}, {"Count 3"}},
        {"Scale", K::Float, {"Scale 0.5"}, {"Scale 0.5"}},
        {"Toggle", K::Bool, {"Toggle 1"}, {"Toggle 1"}},
        {"Say", K::String, {"Say hi"}, {"Say hi"}},
        {"Say", K::None, {"Say nothing"}, {"Say nothing"}},
        {"Shout", K::String, {}, {"Shout hi"}},
        // Taken by name but not with this argument, or not at all.
        {"Count", K::None, {}, {}},
        {"Ping", K::Int, {}, {}},
        {"Shout", K::None, {}, {}},
        {"Pong", K::None, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.message, " with ", ArgKindName(c.arg)));
        // The probes live through the whole table, so what the case before left in them has to go
        // first.
        plain.heard.clear();
        loud.heard.clear();
        const bool taken = go.SendMessage(c.message, Arg(c.arg));
        EXPECT_EQ(taken, !c.plain.empty() || !c.loud.empty());
        EXPECT_EQ(plain.heard, c.plain);
        EXPECT_EQ(loud.heard, c.loud);
    }
    // Disabled components still take messages, as clip events expect.
    plain.SetEnabled(false);
    plain.heard.clear();
    // Sent without a MessageArg, the message goes to the handler that takes no argument.
    EXPECT_TRUE(go.SendMessage("Ping"));
    EXPECT_EQ(plain.heard, std::vector<std::string>{"Ping"});
}

// A button bound to messages on a probe; `binding` is one click binding's JSON.
std::string ButtonScene(const std::string& binding) {
    // The binding under test comes second, after a good "Ping", which is why the errors below
    // speak of click_messages[1]. Targets are given by id ("probe", "bare"), while the errors use
    // the objects' names ("Target", "Bare"). The button stands before its target in the text, so
    // the id must resolve to an object that comes later.
    return R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Btn", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "Button", "click_messages": [{"target": "probe", "message": "Ping"}, )" +
           binding + R"(]}]}]},
      {"id": "probe", "name": "Target", "components": [{"type": "MessageProbe"}]},
      {"id": "bare", "name": "Bare"}]})";
}

// Loads the same scene with a different second binding for each case. A refused binding must cost
// exactly one error and leave the rest of the scene loaded and working.
TEST(Messages, ABindingNothingTakesIsRefusedAtLoadWithFileObjectAndField) {
    struct Case {
        const char* binding;
        const char* error;  // empty: loads clean
    };
    const Case cases[] = {
        {R"({"target": "probe", "message": "Count", "arg": "Int", "int_arg": 4})", ""},
        {R"({"target": "probe", "message": "Say", "arg": "String", "string_arg": "x"})", ""},
        {R"({"target": "probe", "message": "Pnig"})",
         "scenes/t.json: Canvas/Btn .click_messages[1]: no component of Target takes the message 'Pnig'; the "
         "binding is dropped"},
        {R"({"target": "probe", "message": "Count"})",
         "scenes/t.json: Canvas/Btn .click_messages[1]: MessageProbe of Target takes 'Count', but not with no "
         "argument"},
        {R"({"target": "probe", "message": "Ping", "arg": "Bool", "bool_arg": true})",
         "MessageProbe of Target takes 'Ping', but not with a Bool"},
        {R"({"target": "bare", "message": "Ping"})", "no component of Bare takes the message 'Ping'"},
        {R"({"target": null, "message": "Ping"})", ".click_messages[1]: the message 'Ping' has no target object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binding);
        World world;
        // Opened before the load, because the refusals are logged while the scene is being built.
        Log::Capture cap;
        ASSERT_TRUE(SceneBuilder::LoadSceneText(world.engine().activeScene(), ButtonScene(c.binding), "scenes/t.json"));
        const bool clean = std::string(c.error).empty();
        EXPECT_EQ(cap.Count(LogLevel::Error), clean ? 0 : 1);
        if (!clean) {
            // Contains looks for a part of the text, so some cases give the whole message with its
            // file and object and others just the words that differ. On failure the first captured
            // line is printed, if there is one.
            EXPECT_TRUE(cap.Contains(c.error)) << (cap.lines().empty() ? "" : cap.lines()[0].text);
        }
        // The good binding stays and a refused one is gone: a tap runs the one and warns of nothing.
        GameObject& button = *GameObject::Find("Canvas/Btn");
        EXPECT_EQ(button.GetComponent<Button>()->click_messages.size(), clean ? 2u : 1u);
        EXPECT_TRUE(EventSystem::Click(button));
        // Bindings run in list order, so the good one is heard first even in the clean cases,
        // where a "Count 4" or "Say x" follows it.
        EXPECT_EQ(GameObject::Find("Target")->GetComponent<MessageProbe>()->heard.front(), "Ping");
        EXPECT_EQ(cap.Count(LogLevel::Warning), 0);
    }
}

TEST(Messages, AClipEventNothingTakesIsRefusedWhereTheAnimatorLoads) {
    TempContent content;
    // Idle's event has a handler on the probe and Hop's does not, so a check that works state by
    // state finds one fault and names Hop.
    content.Write("controllers/beep.json", R"({"states": [
      {"name": "Idle", "length": 1, "loop": true, "events": [{"time": 0.5, "message": "Ping"}]},
      {"name": "Hop", "length": 1, "events": [{"time": 0.5, "message": "Hopp"}]}]})");
    World world;
    Log::Capture cap;
    ASSERT_TRUE(SceneBuilder::LoadSceneText(world.engine().activeScene(), R"({"objects": [
      {"name": "Heard", "components": [{"type": "MessageProbe"}, {"type": "Animator", "controller": "beep"}]}]})",
                                            "scenes/a.json"));
    // No frame has run and Hop was not played, so the error comes from loading the animator and
    // not from its clip reaching 0.5 s.
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains("scenes/a.json: Heard .controller (controllers/beep.json, state Hop): no component "
                             "of Heard takes the message 'Hopp'"));
}

TEST(Messages, ATemplatesBadBindingIsReportedOnceHoweverManyInstancesAreMade) {
    World world;
    // The child's binding points back at the template's root through the id "panel", which has to
    // resolve to the new root within each instance.
    auto prefab = Prefab::FromText(R"({"name": "Panel", "components": [{"type": "MessageProbe"}], "children": [
      {"name": "Btn", "components": [{"type": "RectTransform"}, {"type": "Button",
        "click_messages": [{"target": "panel", "message": "Nope"}]}]}], "id": "panel"})",
                                   "panel");
    ASSERT_TRUE(prefab);
    // The capture starts after the template is parsed, so the error it counts is raised while
    // instances are made.
    Log::Capture cap;
    for (int i = 0; i < 3; ++i) {
        GameObject* made = SceneBuilder::Instantiate(*prefab, nullptr, nullptr, nullptr);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->transform().Find("Btn")->gameObject().GetComponent<Button>()->click_messages.empty());
    }
    // Three instances were made and each lost the binding, yet one line was logged: the report
    // belongs to the template, not to the instance.
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains("templates/panel.json: Panel/Btn .click_messages[0]: no component of Panel takes"));
}

}  // namespace
}  // namespace vantrel
