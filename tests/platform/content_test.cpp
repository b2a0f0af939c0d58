/*
 * Builds scenes and templates from JSON written in the tests and checks the objects, fields and
 * log lines that come out. A registered component with a field for each kind of value is created
 * from its "type" entry, and its Visit pairs each JSON key with a member. One test loads good
 * values, two feed in broken fields and broken files, and the last instantiates templates with
 * overrides. Templates have to be written through TempContent before a scene that names them is
 * loaded. Each scene load runs under a Log::Capture, because a bad value shows up as a message and
 * an untouched default, not as a failed load.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/content/SceneBuilder.h"
#include "platform/headless/World.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "tests/platform/TempContent.h"

namespace vantrel {
namespace {
// Content may give a mood by name or by number, counting from Calm as 0.
enum class CtMood { Calm, Angry, Scared };
}  // namespace
}  // namespace vantrel

// The names follow the order of the enumerators, so 2 and "Scared" mean the same mood. The macro
// is used at global scope with the full type name, which is why the namespaces close and reopen
// around it.
VANTREL_ENUM_NAMES(vantrel::CtMood, "Calm", "Angry", "Scared");

namespace vantrel {
namespace {

// A plain struct, not a component: its own Visit lets it be a nested object in JSON, alone or as a
// list element. Keys left out keep the values set here.
struct CtStats {
    int level = 1;
    float reach = 2.0f;
    std::vector<int> marks;
    Ref<GameObject> mentor;
    void Visit(Fields& f) {
        f("level", level);
        f("reach", reach);
        f("marks", marks);
        f("mentor", mentor);
    }
};

// One field of every kind content can set.
class CtEverything : public Behaviour {
public:
    // A default other than zero lets a test tell a field left alone from one that was cleared.
    int count = 7;
    float speed = 1.5f;
    bool flag = false;
    std::string label = "none";
    CtMood mood = CtMood::Calm;
    CtMood other_mood = CtMood::Calm;
    glm::vec2 size{0, 0};
    glm::vec3 offset{1, 2, 3};
    glm::vec4 extents{0, 0, 0, 0};
    // glm takes w first, so this is no rotation. JSON puts w last: [0, 0.7071068, 0, 0.7071068] is
    // a quarter turn about y.
    glm::quat turn{1, 0, 0, 0};
    glm::quat turn_q{1, 0, 0, 0};
    Color tint = Color::White();
    Color shade = Color::White();
    std::vector<float> weights{0.5f};
    std::vector<Ref<GameObject>> targets;
    Ref<GameObject> buddy;
    // Content names an object for this field and for the next one, and the reference settles on
    // the part of that object that fits the field's type.
    Ref<Transform> buddy_transform;
    Ref<CtEverything> buddy_component;
    // Filled from the id of a component instead of the id of its object.
    Ref<CtEverything> by_component_id;
    CtStats stats;
    std::vector<CtStats> history;
    Asset<Prefab> spawn;

    // The strings are the JSON keys. A key that is not visited, such as "nonsense", earns a
    // warning; "enabled" and "type" are not listed because they are handled outside the
    // component's own fields.
    void Visit(Fields& f) override {
        f("count", count);
        f("speed", speed);
        f("flag", flag);
        f("label", label);
        f("mood", mood);
        f("other_mood", other_mood);
        f("size", size);
        f("offset", offset);
        f("extents", extents);
        f("turn", turn);
        f("turn_q", turn_q);
        f("tint", tint);
        f("shade", shade);
        f("weights", weights);
        f("targets", targets);
        f("buddy", buddy);
        f("buddy_transform", buddy_transform);
        f("buddy_component", buddy_component);
        f("by_component_id", by_component_id);
        f("stats", stats);
        f("history", history);
        f("spawn", spawn);
    }
};
// Makes the type available to content under this name; an unregistered type gives a warning and no
// component.
VANTREL_COMPONENT(CtEverything);

// "lid" is an id inside the template, so each instance has to resolve it to its own child and not
// to that of another crate.
const char* const CrateTemplate = R"({
    "name": "Crate", "tag": "Prop",
    "components": [{"type": "CtEverything", "count": 10, "label": "wood", "buddy": "lid"}],
    "children": [{"name": "Lid", "id": "lid", "components": [{"type": "CtEverything", "count": 1}]}]
})";

// Degrees between two rotations. The dot product is the cosine of half the angle: a quarter turn
// gives 0.7071, acos makes 45 degrees of it, and doubling gives 90. The absolute value is needed
// because q and -q are the same rotation, and the cap at 1 keeps a rounding excess from turning
// acos into NaN.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

TEST(Content, LoadsFieldsOfEveryKind) {
    TempContent content;
    // Must exist before the load, since the hero's "spawn" names it.
    content.Write("templates/crate.json", CrateTemplate);
    World world;
    // The hero stands before "pal" in the list yet refers to it, so references can only be settled
    // once the later objects exist.
    const char* scene = R"({"objects": [
        {"id": "hero", "name": "Hero", "components": [{"type": "CtEverything", "id": "hero_brain",
            "count": 3, "speed": 2.25, "flag": true, "label": "brave", "mood": "Angry", "other_mood": 2,
            "size": [1, 2], "offset": {"x": 4, "y": 5, "z": 6}, "extents": [1, 2, 3, 4],
            "turn": [0, 90, 0], "turn_q": [0, 0.7071068, 0, 0.7071068],
            "tint": "#ff800080", "shade": [0.5, 0.25, 0],
            "weights": [1, 2.5], "targets": ["pal", "pal/Hand", null],
            "buddy": "pal", "buddy_transform": "pal", "buddy_component": "pal", "by_component_id": "pal_brain",
            "stats": {"level": 4, "marks": [1, 2], "mentor": "pal"},
            "history": [{"level": 2}, {"reach": 9}],
            "spawn": "crate", "enabled": false}]},
        {"id": "pal", "name": "Pal", "layer": 8, "tag": "Friend", "active": true,
         "position": [1, 2, 3], "rotation": [0, 180, 0], "scale": 2,
         "children": [{"name": "Hand"}],
         "components": [{"type": "CtEverything", "id": "pal_brain"}]}
    ]})";
    Log::Capture log;
    ASSERT_TRUE(SceneBuilder::LoadSceneText(world.engine().activeScene(), scene, "scenes/all.json"));
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);

    GameObject* pal = GameObject::Find("Pal");
    ASSERT_NE(pal, nullptr);
    auto* e = GameObject::Find("Hero")->GetComponent<CtEverything>();
    auto* pal_brain = pal->GetComponent<CtEverything>();
    EXPECT_EQ(e->count, 3);
    EXPECT_FLOAT_EQ(e->speed, 2.25f);
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->label, "brave");
    EXPECT_EQ(e->mood, CtMood::Angry);
    EXPECT_EQ(e->other_mood, CtMood::Scared);
    EXPECT_EQ(e->size, glm::vec2(1, 2));
    EXPECT_EQ(e->offset, glm::vec3(4, 5, 6));
    EXPECT_EQ(e->extents, glm::vec4(1, 2, 3, 4));
    EXPECT_LT(AngleBetween(e->turn, Euler(0, 90, 0)), 0.1f);
    EXPECT_LT(AngleBetween(e->turn_q, Euler(0, 90, 0)), 0.1f);
    // The digits run red, green, blue, alpha: in "#ff800080" green and alpha are both 0x80, which
    // is 128 of 255.
    EXPECT_NEAR(e->tint.g, 128 / 255.0f, 1e-6f);
    EXPECT_NEAR(e->tint.a, 128 / 255.0f, 1e-6f);
    // Three numbers leave alpha out, and it becomes 1.
    EXPECT_EQ(e->shade, Color(0.5f, 0.25f, 0, 1));
    EXPECT_EQ(e->weights, (std::vector<float>{1, 2.5f}));
    ASSERT_EQ(e->targets.size(), 3u);
    EXPECT_EQ(e->targets[0].get(), pal);
    // "Hand" has no id of its own; it is reached by the id of its parent and then its name.
    EXPECT_EQ(e->targets[1].get(), &pal->transform().Find("Hand")->gameObject());
    // A null entry keeps its place as an empty reference and is no error, so the list still has
    // three entries.
    EXPECT_FALSE(e->targets[2]);
    EXPECT_EQ(e->buddy.get(), pal);
    EXPECT_EQ(e->buddy_transform.get(), &pal->transform());
    EXPECT_EQ(e->buddy_component.get(), pal_brain);
    EXPECT_EQ(e->by_component_id.get(), pal_brain);
    EXPECT_EQ(e->stats.level, 4);
    // The scene gives "level", "marks" and "mentor" but no "reach", so the default stays.
    EXPECT_FLOAT_EQ(e->stats.reach, 2.0f);
    EXPECT_EQ(e->stats.marks, (std::vector<int>{1, 2}));
    EXPECT_EQ(e->stats.mentor.get(), pal);
    ASSERT_EQ(e->history.size(), 2u);
    EXPECT_EQ(e->history[0].level, 2);
    EXPECT_FLOAT_EQ(e->history[1].reach, 9.0f);
    ASSERT_TRUE(e->spawn);
    EXPECT_EQ(e->spawn->AssetName(), "crate");
    EXPECT_FALSE(e->enabled());
    EXPECT_EQ(pal->layer(), 8);
    EXPECT_EQ(pal->tag(), "Friend");
    EXPECT_EQ(pal->transform().position(), glm::vec3(1, 2, 3));
    // A single number scales all three axes.
    EXPECT_EQ(pal->transform().localScale(), glm::vec3(2));
    EXPECT_LT(AngleBetween(pal->transform().rotation(), Euler(0, 180, 0)), 0.1f);
}

// A component entry inside Root/Holder of scenes/bad.json, and the one message it must give.
struct BadFieldCase {
    // Key and value as they stand in the JSON, without braces; the test puts them after the "type"
    // entry.
    const char* component;
    LogLevel level;
    // Text that the message must contain. For a misspelt key inside "stats" this is the inner key,
    // "lvl".
    const char* field;
};

TEST(Content, BadValuesKeepTheDefaultAndNameTheFileObjectAndField) {
    // Several values are wrong only in size: 3000000000 is above the largest 32-bit int,
    // 2147483647, and 1e300 does not fit a float. Others go wrong partway, such as [7, "x", 3] or
    // ["root", "nobody"], where the good first part must not be kept. "root" is a real object, but
    // it has no CtEverything for "buddy_component" to point to. An unknown key is the mild case
    // and gives a warning.
    const BadFieldCase cases[] = {
        {R"("count": "seven")", LogLevel::Error, "count"},
        {R"("count": 2.5)", LogLevel::Error, "count"},
        {R"("count": 1e20)", LogLevel::Error, "count"},
        {R"("count": 3000000000)", LogLevel::Error, "count"},
        {R"("speed": "fast")", LogLevel::Error, "speed"},
        {R"("speed": 1e300)", LogLevel::Error, "speed"},
        {R"("flag": 2)", LogLevel::Error, "flag"},
        {R"("label": 5)", LogLevel::Error, "label"},
        {R"("mood": "Sleepy")", LogLevel::Error, "mood"},
        {R"("mood": 9)", LogLevel::Error, "mood"},
        {R"("mood": 1.5)", LogLevel::Error, "mood"},
        {R"("size": [1, 2, 3])", LogLevel::Error, "size"},
        {R"("offset": [7, "x", 3])", LogLevel::Error, "offset"},
        {R"("offset": {"x": 7, "y": 1e300, "z": 0})", LogLevel::Error, "offset"},
        {R"("turn": [0, 0, 0, 0])", LogLevel::Error, "turn"},
        {R"("turn": "north")", LogLevel::Error, "turn"},
        {R"("tint": "#12345")", LogLevel::Error, "tint"},
        {R"("tint": "#gg0000")", LogLevel::Error, "tint"},
        {R"("tint": "#-1-1-1")", LogLevel::Error, "tint"},
        {R"("weights": [1, "x"])", LogLevel::Error, "weights"},
        {R"("weights": 3)", LogLevel::Error, "weights"},
        {R"("targets": ["root", "nobody"])", LogLevel::Error, "targets"},
        {R"("buddy": "nobody")", LogLevel::Error, "buddy"},
        {R"("buddy": 5)", LogLevel::Error, "buddy"},
        {R"("buddy_component": "root")", LogLevel::Error, "buddy_component"},
        {R"("stats": {"level": "high"})", LogLevel::Error, "stats"},
        {R"("stats": {"lvl": 3})", LogLevel::Warning, "lvl"},
        {R"("history": [{"level": 2}, {"level": "x"}])", LogLevel::Error, "history"},
        {R"("spawn": "no-such-template")", LogLevel::Error, "spawn"},
        {R"("spawn": 5)", LogLevel::Error, "spawn"},
        {R"("enabled": "yes")", LogLevel::Error, "enabled"},
        {R"("nonsense": 1)", LogLevel::Warning, "nonsense"},
    };
    TempContent content;
    World world;
    // Every visited field of an untouched component as one text, so that a single comparison per
    // case covers them all.
    const std::string defaults =
        SceneBuilder::FieldsJson(GameObject::Create("fresh").AddComponent<CtEverything>());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        // Starts each case with an empty scene, so the later lookup of Root/Holder cannot find the
        // object of the case before.
        Scene& scene = world.engine().ResetActiveScene("bad");
        // The case's text lands between the type and the closing brackets, which makes it a field
        // of the component on Holder.
        std::string text = std::string(R"({"objects": [{"id": "root", "name": "Root", "children": [
            {"name": "Holder", "components": [{"type": "CtEverything", )") +
                           c.component + "}]}]}]}";
        Log::Capture log;
        ASSERT_TRUE(SceneBuilder::LoadSceneText(scene, text, "scenes/bad.json"));
        // The level not expected must stay silent, so each case gives exactly one message across
        // warnings and errors.
        LogLevel other = c.level == LogLevel::Error ? LogLevel::Warning : LogLevel::Error;
        EXPECT_EQ(log.Count(c.level), 1);
        EXPECT_EQ(log.Count(other), 0);
        ASSERT_FALSE(log.lines().empty());
        const std::string& line = log.lines().front().text;
        EXPECT_NE(line.find("scenes/bad.json"), std::string::npos) << line;
        EXPECT_NE(line.find("Root/Holder"), std::string::npos) << line;
        EXPECT_NE(line.find(c.field), std::string::npos) << line;
        GameObject* holder = GameObject::Find("Root/Holder");
        ASSERT_NE(holder, nullptr);
        auto* loaded = holder->GetComponent<CtEverything>();
        ASSERT_NE(loaded, nullptr);
        // Compares the whole component and not just the named field, which also catches a vector
        // or list that was half filled before the bad part was met.
        EXPECT_EQ(SceneBuilder::FieldsJson(*loaded), defaults);
        // Asked separately, as "enabled" is not among the fields that Visit lists.
        EXPECT_TRUE(loaded->enabled());
    }
}

// Wraps one object in `depth` parents. Nested(1) gives {"name": "n", "children": [{"name":
// "bottom"}]}.
std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
    text += R"({"name": "bottom"})";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text;
}

// A whole scene file that is broken somewhere; what gets logged, and whether the good object beside it loads.
struct BadSceneCase {
    std::string objects;  // entries before a good object "Fine"; empty for a file that is not a scene at all
    std::string whole;    // the whole file instead, when set
    LogLevel level;
    // Each one must appear in a line of the expected level, though not necessarily in the same
    // line.
    std::vector<std::string> fragments;
};

TEST(Content, BrokenSceneFilesNeverCrashAndSayWhere) {
    TempContent content;
    // This template names itself, and the next two name each other, so following them blindly
    // would never end. The load has to stop with an error for both kinds of loop.
    content.Write("templates/loop.json", R"({"name": "Again", "template": "loop"})");
    content.Write("templates/ping.json", R"({"name": "Ping", "children": [{"template": "pong"}]})");
    content.Write("templates/pong.json", R"({"name": "Pong", "children": [{"template": "ping"}]})");
    // Object entries end in a comma because the good object follows them. Layer 4294967298 is 2^32
    // + 2: cut to 32 bits it would pass as layer 2, so the range has to be checked before the
    // number is narrowed. The 3000 nested objects must be refused with a message about depth and
    // not exhaust the stack.
    const BadSceneCase cases[] = {
        {"", "not json {", LogLevel::Error, {"scenes/broken.json"}},
        {"", "[1, 2]", LogLevel::Error, {"scenes/broken.json"}},
        {"", R"({"objects": 5})", LogLevel::Error, {"scenes/broken.json"}},
        {"5,", "", LogLevel::Error, {"scenes/broken.json"}},
        {R"({"name": 5},)", "", LogLevel::Error, {"scenes/broken.json", "name"}},
        {R"({"name": "Thing", "tag": []},)", "", LogLevel::Error, {"scenes/broken.json", "Thing", "tag"}},
        {R"({"name": "Thing", "children": 5},)",
         "",
         LogLevel::Error,
         {"scenes/broken.json", "Thing", "children"}},
        {R"({"name": "Thing", "layer": 40},)", "", LogLevel::Error, {"scenes/broken.json", "Thing", "layer"}},
        {R"({"name": "Thing", "layer": 4294967298},)",
         "",
         LogLevel::Error,
         {"scenes/broken.json", "Thing", "layer"}},
        {R"({"name": "Thing", "position": [1, 2]},)", "", LogLevel::Error, {"Thing", "position"}},
        {R"({"name": "One", "id": "x"}, {"name": "Two", "id": "x"},)", "", LogLevel::Error, {"Two", "x"}},
        {R"({"name": "Thing", "components": [5]},)", "", LogLevel::Error, {"Thing", "components"}},
        {R"({"name": "Thing", "components": [{"type": "NoSuchComponent"}]},)",
         "",
         LogLevel::Warning,
         {"scenes/broken.json", "Thing", "NoSuchComponent"}},
        {R"({"name": "Thing", "colour": "red"},)", "", LogLevel::Warning, {"Thing", "colour"}},
        {R"({"name": "Parent", "children": [{"name": "Ghost", "template": "missing"}]},)",
         "",
         LogLevel::Error,
         {"scenes/broken.json", "Parent/Ghost", "missing"}},
        {R"({"name": "Thing", "template": 5},)",
         "",
         LogLevel::Error,
         {"scenes/broken.json", "Thing", "template"}},
        {R"({"name": "Looper", "template": "loop"},)", "", LogLevel::Error, {"loop"}},
        {R"({"name": "Pinger", "template": "ping"},)", "", LogLevel::Error, {"ping"}},
        {Nested(3000) + ",", "", LogLevel::Error, {"scenes/broken.json", "deep"}},
    };
    World world;
    for (const auto& c : cases) {
        // Cut to 80 characters, since the nested case is tens of thousands long.
        SCOPED_TRACE(c.whole.empty() ? c.objects.substr(0, 80) : c.whole);
        Scene& scene = world.engine().ResetActiveScene("broken");
        std::string text =
            c.whole.empty() ? R"({"objects": [)" + c.objects + R"({"name": "Fine"}]})" : c.whole;
        Log::Capture log;
        bool loaded = SceneBuilder::LoadSceneText(scene, text, "scenes/broken.json");
        // At least one, not exactly one: a broken file may give more than one message.
        EXPECT_GE(log.Count(c.level), 1);
        for (const auto& fragment : c.fragments) {
            bool found = false;
            // Level and text must match in the same line, so a fragment in a message of another
            // level does not count.
            for (const auto& line : log.lines())
                if (line.level == c.level && line.text.find(fragment) != std::string::npos) found = true;
            EXPECT_TRUE(found) << "no " << Log::LevelName(c.level) << " line with '" << fragment << "'";
        }
        // A broken entry costs only itself: the load succeeds and "Fine" is there. Only a file
        // that is no scene at all makes the load fail.
        if (c.whole.empty()) {
            EXPECT_TRUE(loaded);
            EXPECT_NE(GameObject::Find("Fine"), nullptr);
        } else {
            EXPECT_FALSE(loaded);
        }
    }
}

TEST(Content, TemplateInstancesTakeOverridesAndKeepTheirOwnReferences) {
    TempContent content;
    content.Write("templates/crate.json", CrateTemplate);
    World world;
    // The first crate takes the template as it is. The second overrides parts of it, reaches into
    // its own copy through "big/Lid", and refers to an object that comes later in the scene.
    const char* scene = R"({"objects": [
        {"template": "crate"},
        {"template": "crate", "id": "big", "name": "BigCrate", "position": [5, 0, 0],
         "components": [{"type": "CtEverything", "count": 99, "buddy_transform": "big/Lid", "targets": ["player"]}],
         "children": [{"name": "Sticker"}]},
        {"id": "player", "name": "Player"}
    ]})";
    Log::Capture log;
    ASSERT_TRUE(SceneBuilder::LoadSceneText(world.engine().activeScene(), scene, "scenes/crates.json"));
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);

    GameObject* plain = GameObject::Find("Crate");
    GameObject* big = GameObject::Find("BigCrate");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(big, nullptr);
    auto* p = plain->GetComponent<CtEverything>();
    EXPECT_EQ(p->count, 10);
    EXPECT_EQ(p->label, "wood");
    // The template's "lid" has become this crate's own child. The same check on the second crate
    // shows that the two instances do not share it.
    EXPECT_EQ(p->buddy.get(), &plain->transform().Find("Lid")->gameObject());

    // An entry of a type the template already has changes that component and does not add a second
    // one, so "count" becomes 99 while "label" stays "wood".
    EXPECT_EQ(big->GetComponents<CtEverything>().size(), 1u);
    auto* b = big->GetComponent<CtEverything>();
    EXPECT_EQ(b->count, 99);
    EXPECT_EQ(b->label, "wood");
    EXPECT_EQ(b->buddy.get(), &big->transform().Find("Lid")->gameObject());
    // The path begins with the id given in the scene and goes on with the name of a child that
    // came from the template.
    EXPECT_EQ(b->buddy_transform.get(), big->transform().Find("Lid"));
    ASSERT_EQ(b->targets.size(), 1u);
    EXPECT_EQ(b->targets[0].get(), GameObject::Find("Player"));
    EXPECT_EQ(big->tag(), "Prop");
    EXPECT_EQ(big->transform().position(), glm::vec3(5, 0, 0));
    // Children in the scene entry join those of the template, so Sticker stands beside Lid.
    EXPECT_NE(big->transform().Find("Sticker"), nullptr);
    EXPECT_EQ(big->transform().Find("Lid")->gameObject().GetComponent<CtEverything>()->count, 1);

    // From code, with a pose.
    Asset<Prefab> crate(Prefab::LoadAsset("crate"));
    ASSERT_TRUE(crate);
    // Instantiating from code has to settle the template's inner references as well, and the pose
    // given here applies to the root of the new instance.
    GameObject* made = Instantiate(crate, {0, 3, 0}, Euler(0, 90, 0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->transform().position(), glm::vec3(0, 3, 0));
    EXPECT_EQ(made->GetComponent<CtEverything>()->buddy.get(), &made->transform().Find("Lid")->gameObject());
    // An empty asset gives null back, so callers can test the result.
    EXPECT_EQ(Instantiate(Asset<Prefab>()), nullptr);
}

}  // namespace
}  // namespace vantrel
