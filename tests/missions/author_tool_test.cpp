// vantrel-author on a small scene of its own: what each command writes, where a failing one stops and what it
// says, that a failure leaves the file as it was, and that the game loads exactly what the tool wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "core/StaticData.h"
#include "missions/MissionPoints.h"
#include "missions/SetObjActiveOnLevel.h"
#include "missions/TaskController.h"
#include "missions/authoring/AuthoringCommands.h"
#include "missions/authoring/SceneDocument.h"
#include "platform/base/Log.h"
#include "platform/content/SceneBuilder.h"
#include "platform/headless/World.h"
#include "platform/scene/GameObject.h"
#include "tests/missions/CampaignFixture.h"
#include "tests/platform/TempContent.h"

namespace vantrel {
namespace {

using ojson = nlohmann::ordered_json;

// Three points (one without a number), a switcher with three numbered children and an unrelated object.
constexpr const char* ToolScene = R"json({
  "objects": [
    {
      "name": "Keep",
      "position": [1.5, 2, 3],
      "components": [{"type": "SphereCollider", "radius": 0.25}]
    },
    {
      "id": "controller",
      "name": "TaskController",
      "components": [
        {"type": "SphereCollider", "is_trigger": true},
        {"type": "TaskController", "MP": "points", "Mission": "missions/list.txt", "TaskText": "missions/text.txt"}
      ]
    },
    {
      "id": "points",
      "name": "MissionPoints",
      "components": [{"type": "MissionPoints"}],
      "children": [
        {"name": "Point 1", "position": [10, 0, 0]},
        {"name": "p2 (the hill)", "position": [20, 0, 0]},
        {"name": "Spare", "position": [30, 0, 0]}
      ]
    },
    {
      "name": "Levels",
      "components": [{"type": "SetObjActiveOnLevel"}],
      "children": [{"name": "Level 2"}, {"name": "Level 0"}, {"name": "Level 1"}]
    }
  ]
}
)json";

// Gives every test its own content folder with a small scene and two texts, so one test's edits
// cannot reach another. Results are mostly read back as plain JSON, which checks the stored form
// without going through the game's loader.
class AuthorTool : public ::testing::Test {
protected:
    void SetUp() override {
        root = MakeContentCopy();
        ASSERT_FALSE(root.empty());
        WriteScene(ToolScene);
        // The fields are action, key, count and point number. The blank second line must not use
        // up a task number, the Reach line has no key and a count of 0, and point 9 does not exist
        // in the scene.
        WriteText("list.txt", "Kill, Wolf, 3, 1\n\nReach,,0,2\nEat,Apple,2,9\n");
        // Four lines for four tasks, survival first. The doubled backslash writes a backslash and
        // an n into the file, so the third line stays one line.
        WriteText("text.txt", "Survive\nKill three wolves\nFind the hill\\nnow\nEat two apples\n");
    }
    // StaticData outlives a test, and the loading test sets MissionLevel in it, so it is reset
    // here.
    void TearDown() override {
        RemoveContentCopy(root);
        StaticData::ResetForTests();
    }
    void WriteScene(const std::string& text) { WriteFile(ScenePath(), text); }
    void WriteText(const std::string& name, const std::string& text) { WriteFile(root + "/missions/" + name, text); }
    std::string ScenePath() const { return root + "/scenes/tool.json"; }
    int Author(const std::string& args, std::string* out = nullptr) {
        return RunAuthor("--content " + root + " --scene tool " + args, out);
    }
    ojson Scene() const { return ojson::parse(ReadFile(ScenePath())); }
    // Finds a component by its place in ToolScene: (1, 1) is the TaskController and (2, 0) the
    // MissionPoints. Reordering the objects or components there breaks these indices. The
    // reference points into the caller's document, which has to outlive it.
    static ojson& Component(ojson& scene, size_t object, size_t component) {
        return scene["objects"][object]["components"][component];
    }
    // Runs a command that must fail; the message must name `where`, the file must not change.
    void ExpectFailure(const std::string& args, const std::string& where) {
        // The file is read before the command runs, so the last check compares exact bytes and
        // would notice even a change of formatting. Exit status 1 stands for a command that ran
        // and failed, while a refused command line gives 2.
        std::string before = ReadFile(ScenePath());
        std::string out;
        EXPECT_EQ(Author(args, &out), 1) << out;
        EXPECT_NE(out.find(where), std::string::npos) << out;
        EXPECT_NE(out.find("unchanged"), std::string::npos) << out;
        EXPECT_EQ(ReadFile(ScenePath()), before) << args;
    }

    std::string root;
};

TEST_F(AuthorTool, TheUsualOrderBuildsTheListAndChangesNothingElse) {
    ojson before = Scene();
    std::string out;
    ASSERT_EQ(Author("--run InitPoints,ParseMissions,ParseDescriptions,SetReward", &out), 0) << out;
    ojson after = Scene();

    // A key is the number found in the child's name, kept as text. "Spare" has none and is still
    // listed, with an empty key. References start with the registry's id, "points", and not with
    // its name.
    ojson& points = Component(after, 2, 0)["points"];
    EXPECT_EQ(points, ojson::parse(R"json([{"key": "1", "t_point": "points/Point 1"},
                                       {"key": "2", "t_point": "points/p2 (the hill)"},
                                       {"key": "", "t_point": "points/Spare"}])json"));
    ojson& tasks = Component(after, 1, 1)["tasks"];
    ASSERT_EQ(tasks.size(), 4u) << "survival and three missions; the blank line takes no number";
    // Task 0 does not come from the mission list. It is put in front of it, so the first mission
    // of the text becomes task 1 and task indices match mission levels.
    EXPECT_EQ(tasks[0], ojson::parse(R"({"description": "Survive", "action_req": "Kill", "task_keys_values": [],
        "point": null, "radius": 0, "shortDescription": "", "reward": 0, "anywhere": false, "DrinkWater": false})"));
    EXPECT_EQ(tasks[1]["action_req"], "Kill");
    // "Kill, Wolf, 3, 1" has spaces after its commas, and the stored key is "Wolf" without one.
    EXPECT_EQ(tasks[1]["task_keys_values"], ojson::parse(R"([{"task_key": "Wolf", "value": 3}])"));
    EXPECT_EQ(tasks[1]["point"], "points/Point 1");
    EXPECT_EQ(tasks[2]["task_keys_values"], ojson::array()) << "a count of 0 gives no pair";
    EXPECT_EQ(tasks[2]["point"], "points/p2 (the hill)");
    EXPECT_EQ(tasks[2]["description"], "Find the hill\\nnow");
    EXPECT_EQ(tasks[3]["point"], "points") << "an unregistered number gives the registry itself";
    std::vector<int> rewards;
    for (auto& t : tasks) rewards.push_back(t["reward"]);
    EXPECT_EQ(rewards, (std::vector<int>{0, 100, 200, 300}));

    // The two generated arrays are taken out of the new document, and what is left has to equal
    // the scene from before the run.
    Component(after, 2, 0).erase("points");
    Component(after, 1, 1).erase("tasks");
    EXPECT_EQ(after, before) << "nothing but the list and the points changes";
}

// Joins the tool to the game: the written file is loaded by the real scene loader in this process,
// and references that were text in the JSON must arrive as live objects.
TEST_F(AuthorTool, TheGameLoadsWhatTheToolWrote) {
    ASSERT_EQ(Author("--run InitPoints,ParseMissions,ParseDescriptions,SetReward,InitSetActiveObj"), 0);
    // Set before loading, because the switcher chooses its active container from it. With level 1,
    // Level 1 ends up on and Level 0 off.
    StaticData::MissionLevel = 1;
    World world(WorldOptions{.content_root = root});
    // Capturing starts before the load, so that a warning about an unresolved reference or a bad
    // field fails the test with its own text.
    Log::Capture cap(LogLevel::Warning);
    ASSERT_TRUE(world.LoadScene("tool"));
    for (const LogLine& line : cap.lines()) ADD_FAILURE() << line.text;
    GameObject* controller = GameObject::Find("TaskController");
    ASSERT_TRUE(controller);
    TaskController& tc = *controller->GetComponent<TaskController>();
    ASSERT_EQ(tc.tasks.size(), 4u);
    ASSERT_TRUE(tc.tasks[2].point);
    // "points/p2 (the hill)" has become the transform of the child placed at x = 20.
    EXPECT_EQ(tc.tasks[2].point->position(), glm::vec3(20, 0, 0));
    EXPECT_EQ(tc.tasks[3].point->gameObject().name(), "MissionPoints");
    EXPECT_EQ(tc.tasks[4 - 1].task_keys_values[0], TaskKeyValuePair("Apple", 2));
    MissionPoints& mp = *tc.MP;
    ASSERT_EQ(mp.points.size(), 3u);
    EXPECT_EQ(mp.points[1].t_point->gameObject().name(), "p2 (the hill)");
    SetObjActiveOnLevel& levels = *GameObject::Find("Levels")->GetComponent<SetObjActiveOnLevel>();
    ASSERT_EQ(levels.setActiveObj.size(), 3u);
    // ToolScene lists the children as 2, 0, 1. The stored list is in number order, so index i is
    // the container of level i.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(levels.setActiveObj[size_t(i)]->name(), "Level " + std::to_string(i));
    EXPECT_TRUE(levels.setActiveObj[1]->activeSelf());
    EXPECT_FALSE(levels.setActiveObj[0]->activeSelf());
}

// Every case goes through ExpectFailure, so each one also proves that nothing was saved. In a
// --run list the earlier commands may have succeeded, and their results must be dropped as well.
TEST_F(AuthorTool, FailuresSayWhereAndLeaveTheFileAlone) {
    // ToolScene starts without registered points, so ParseMissions alone stops at the first
    // mission.
    ExpectFailure("ParseMissions", "list.txt:1: the point registry has not been built");
    WriteText("list.txt", "Kill,Wolf,1,1\n\nkill,Wolf,1,1\n");
    ExpectFailure("--run InitPoints,ParseMissions", "list.txt:3: unknown action 'kill'");
    WriteText("list.txt", "Kill,Wolf,1,1\nBite,Boar,2\n");
    ExpectFailure("--run InitPoints,ParseMissions", "list.txt:2: expected four fields");
    WriteText("list.txt", "Kill,Wolf,1,1\n\r\n");
    ExpectFailure("--run InitPoints,ParseMissions", "list.txt:2:");
    WriteText("list.txt", "");
    ExpectFailure("--run InitPoints,ParseMissions", "list.txt: the mission list text is empty");
    // A text of only spaces and line feeds gets the same message as an empty one.
    WriteText("list.txt", " \n\n");
    ExpectFailure("--run InitPoints,ParseMissions", "list.txt: the mission list text is empty");
    std::filesystem::remove(root + "/missions/list.txt");
    ExpectFailure("--run InitPoints,ParseMissions", "list.txt: cannot read the mission list text");

    WriteText("list.txt", "Kill,Wolf,1,1\n");
    // One mission makes tasks 0 and 1, so the third description would belong to task 2, which does
    // not exist.
    WriteText("text.txt", "Survive\nKill a wolf\nOne too many\n");
    ExpectFailure("--run InitPoints,ParseMissions,ParseDescriptions", "text.txt:3: line for task 2, past the last task (1)");
    WriteText("text.txt", "");
    ExpectFailure("--run InitPoints,ParseMissions,ParseDescriptions", "text.txt: the descriptions text is empty");
    ExpectFailure("ParseDescriptions", "text.txt");

    std::string duplicate = ToolScene;
    // The two edits leave "Point 01" as child 0 and "Point01" as child 2, which both carry the
    // number 01. The second search includes the space and the closing quote, so it cannot hit the
    // name just written.
    duplicate.replace(duplicate.find("Spare"), 5, "Point01");
    duplicate.replace(duplicate.find("Point 1\""), 8, "Point 01\"");
    WriteScene(duplicate);
    ExpectFailure("InitPoints", "child 2 'Point01': point number '01' is already registered by 'Point 01'");
    // The scene was just rewritten and has no stored tasks, so a well formed index fails as well.
    // The next case is not a number at all.
    ExpectFailure("SetMission 3", "task 3 is not in the stored list");
    ExpectFailure("SetMission x", "'x' is not a task index");
}

// A description goes to the index where its text first occurs among the lines, not to its own
// line's index. Tasks that get no line keep the placeholder from ParseMissions, made of index,
// action, key, count and point number.
TEST_F(AuthorTool, DescriptionsWriteToTheFirstIndexOfTheirTextAndStopAtTheLastTask) {
    WriteText("list.txt", "Kill,Wolf,1,1\nEat,Apple,1,1\nReach,,0,2\n");
    struct Case {
        const char* text;
        std::vector<const char*> descriptions;
    };
    // With three missions the valid indices are 0 to 3. In the first case the final line feed
    // leaves an empty fifth piece, which is past the last task and is ignored, whereas text there
    // would be an error. "[3] Reach  0 2" has two spaces because its key is empty.
    const Case cases[] = {
        {"S\nA\nB\nC\n", {"S", "A", "B", "C"}},  // one line per task and a final line feed: all written
        {"S\nA\nB\nC", {"S", "A", "B", "C"}},
        {"S\nA\n", {"S", "A", "", "[3] Reach  0 2"}},  // the final empty piece blanks task 2
        {"S\nA\nS\nC", {"S", "A", "[2] Eat Apple 1 1", "C"}},  // a repeat writes the earlier index again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The scene is reset for each case, so that descriptions stored by the previous one cannot
        // pass for new ones.
        WriteScene(ToolScene);
        WriteText("text.txt", c.text);
        std::string out;
        ASSERT_EQ(Author("--run InitPoints,ParseMissions,ParseDescriptions", &out), 0) << out;
        ojson scene = Scene();
        ojson& tasks = Component(scene, 1, 1)["tasks"];
        ASSERT_EQ(tasks.size(), c.descriptions.size());
        for (size_t i = 0; i < tasks.size(); ++i) EXPECT_EQ(tasks[i]["description"], c.descriptions[i]) << i;
    }
}

// The commands run one after another on the same file, so each block starts from what the one
// before it saved.
TEST_F(AuthorTool, TheLevelSwitcherCommandsNumberSortAndListTheContainers) {
    std::string out;
    ASSERT_EQ(Author("InitSetActiveObj", &out), 0) << out;
    ojson scene = Scene();
    ojson& levels = scene["objects"][3];
    EXPECT_EQ(levels["id"], "Levels") << "the switcher gets an id to be referred to";
    std::vector<std::string> names;
    for (auto& child : levels["children"]) names.push_back(child["name"]);
    // Sorting also reorders the children in the scene, not just the list of references to them.
    EXPECT_EQ(names, (std::vector<std::string>{"Level 0", "Level 1", "Level 2"}));
    EXPECT_EQ(levels["components"][0]["setActiveObj"], ojson::parse(R"(["Levels/Level 0", "Levels/Level 1", "Levels/Level 2"])"));

    ASSERT_EQ(Author("InstatuateSetActiveObj", &out), 0) << out;
    scene = Scene();
    ojson& made = scene["objects"][3];
    // The 41 new containers, numbered 0 to 40, replace the three that were there.
    ASSERT_EQ(made["children"].size(), 41u);
    EXPECT_EQ(made["children"][0]["name"], " (0)");
    EXPECT_EQ(made["children"][40]["name"], " (40)");
    EXPECT_EQ(made["components"][0]["setActiveObj"][7], "Levels/ (7)");

    ASSERT_EQ(Author("DestroyOldMission", &out), 0) << out;
    scene = Scene();
    EXPECT_EQ(scene["objects"][3]["children"], ojson::array());
    // The children are gone but the list keeps its length, so an index still means the same level
    // and its entry reads as null.
    EXPECT_EQ(scene["objects"][3]["components"][0]["setActiveObj"].size(), 41u);
    EXPECT_EQ(scene["objects"][3]["components"][0]["setActiveObj"][7], nullptr) << "a destroyed container is missing";

    struct Case {
        const char* children;
        const char* where;
    };
    // The numbers must run from 0 without gaps or repeats. L0, L2, L3 lacks 1, and "x01" counts as
    // 1, which clashes with "L1".
    const Case failures[] = {
        {R"([{"name": "L0"}, {"name": "L2"}, {"name": "L3"}])", "no child carries the number 1"},
        {R"([{"name": "L0"}, {"name": "L1"}, {"name": "x01"}])", "child 2 'x01': number 1 is already carried by child 1 'L1'"},
        {R"([{"name": "L0"}, {"name": "none"}])", "child 1 'none': no number in the name"},
        {R"([{"name": "L0"}, {"name": "L99999999999"}])", "the number in the name is too large"},
    };
    for (const Case& c : failures) {
        ojson bad = ojson::parse(ToolScene);
        bad["objects"][3]["children"] = ojson::parse(c.children);
        WriteScene(bad.dump(2) + "\n");
        ExpectFailure("Sort", c.where);
        // InitPoints succeeds here before the switcher command fails, so this also checks that its
        // points are not saved.
        ExpectFailure("--run InitPoints,InitSetActiveObj", c.where);
    }
}

// SetMission fills current_task with a copy prepared for play, while the stored task stays as it
// was written.
TEST_F(AuthorTool, SetMissionPreviewsATaskIntoCurrentTask) {
    WriteText("list.txt", "Kill,Wolf,1,1\nReach,,0,2\nBring,Horse,1,2\n");
    std::string out;
    ASSERT_EQ(Author("--run InitPoints,ParseMissions,ParseDescriptions", &out), 0) << out;
    ASSERT_EQ(Author("SetMission 2", &out), 0) << out;
    ojson scene = Scene();
    ojson& controller = Component(scene, 1, 1);
    EXPECT_EQ(controller["mission"], 2);
    // The stored description keeps a backslash and an n, and the preview has a real line break in
    // their place.
    EXPECT_EQ(controller["current_task"]["description"], "Find the hill\nnow");
    EXPECT_EQ(controller["current_task"]["radius"], 10) << "mission 2 reaches within 10";
    ASSERT_EQ(Author("SetMission 3", &out), 0) << out;
    // Component takes a non-const reference, and the assignment supplies one by handing back
    // scene. The controller reference above belongs to the earlier contents and must not be used
    // after this.
    EXPECT_EQ(Component(scene = Scene(), 1, 1)["current_task"]["radius"], 20);
}

TEST_F(AuthorTool, TheShippedGameSceneComesBackByteForByte) {
    std::string shipped = ReadFile(VANTREL_SOURCE_DIR "/content/scenes/game.json");
    std::string out;
    // The shipped scene already holds what these commands produce, so running them again must give
    // the same bytes. This also guards the writer's formatting and key order, since any difference
    // would show up in the comparison.
    ASSERT_EQ(RunAuthor("--content " + root + " --scene game --run InitSetActiveObj,SetReward", &out), 0) << out;
    EXPECT_NE(out.find("unchanged"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(root + "/scenes/game.json"), shipped);
}

// Status 2 means the command line was refused: no scene named, an unknown command alone or in a
// list, a path in place of a scene name, or a scene that does not exist. SetReward 3 gets past
// that stage and fails as a command, with 1.
TEST_F(AuthorTool, BadCommandLinesAreRefused) {
    std::string out;
    EXPECT_EQ(RunAuthor("--content " + root + " ParseMissions", &out), 2) << out;
    EXPECT_EQ(Author("Parse", &out), 2) << out;
    EXPECT_EQ(Author("--run InitPoints,Nope", &out), 2) << out;
    EXPECT_EQ(Author("SetReward 3", &out), 1) << out;
    // This path would lead to the existing tool.json, so it is the form of the name that is
    // refused.
    EXPECT_EQ(RunAuthor("--content " + root + " --scene ../scenes/tool SetReward", &out), 2) << out;
    EXPECT_EQ(RunAuthor("--content " + root + " --scene missing SetReward", &out), 2) << out;
    EXPECT_EQ(RunAuthor("--help", &out), 0);
    EXPECT_NE(out.find("InstatuateSetActiveObj"), std::string::npos);
}

// Random mission lists and descriptions through the commands themselves, in this process: any text either
// builds a list or fails with a message, and never breaks the tool. Longer runs: VANTREL_FUZZ_ROUNDS.
TEST(AuthorCommands, RandomTextsEitherBuildAListOrSayWhy) {
    TempContent content;
    // The fixed seed gives the same texts on every run, so a failing round can be repeated.
    std::mt19937 rng(1225);
    const char* env = std::getenv("VANTREL_FUZZ_ROUNDS");
    // The variable is divided by 20, so 2000 gives 100 rounds. A value below 20, or one that is
    // not a number, gives none.
    int rounds = env ? std::atoi(env) / 20 : 400;
    // Made of pieces of valid lines, so that some texts get past the first checks. Separators,
    // both kinds of line break, the two characters backslash and n, and bytes outside ASCII are
    // mixed in.
    const std::string alphabet = "Kill,Eat,Reach,Bring,Save,Bite,2,1,0 \n\n\r\t\\nWolf\xD0\xA3\xFF";
    auto random_text = [&] {
        std::string text(size_t(rng() % 200), '\0');
        // One character in five is any byte at all, including zero, and the rest come from the
        // alphabet.
        for (char& c : text) c = rng() % 5 == 0 ? char(rng() % 256) : alphabet[rng() % alphabet.size()];
        return text;
    };
    for (int r = 0; r < rounds; ++r) {
        content.Write("missions/list.txt", random_text());
        content.Write("missions/text.txt", random_text());
        SceneDocument doc;
        std::string error;
        ASSERT_TRUE(doc.Parse(ToolScene, "scenes/tool.json", error)) << error;
        AuthoringSession session(doc);
        bool ok = true;
        // In the usual order, since each command needs what the earlier ones built. The first
        // failure ends the round.
        for (const char* command : {"InitPoints", "ParseMissions", "ParseDescriptions", "SetReward", "SetMission"}) {
            ok = session.Run(command);
            if (!ok) break;
        }
        if (!ok) {
            // Failing is a valid outcome, but only with a message.
            EXPECT_FALSE(session.error().empty());
            continue;
        }
        // What was built reads back as a scene.
        SceneDocument again;
        // The session has edited doc in place, so its text now includes strings made from random
        // bytes, and these must survive being written and parsed.
        ASSERT_TRUE(again.Parse(doc.Text(), "again", error)) << error;
    }
}

}  // namespace
}  // namespace vantrel
