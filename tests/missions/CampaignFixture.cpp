/*
 * Builds a temporary content folder with the test campaign once per suite, then plays single
 * missions from it. The suite setup copies the content, splices the campaign's points and objects
 * into the game scene, runs the authoring tool on that file as a child process and then applies
 * hand edits to what it stored. The static root carries the folder's path from setup to Play,
 * which loads the scene from it, and to teardown, which deletes it. Missions and MovePlayer need a
 * world that Play has already loaded.
 */
#include "tests/missions/CampaignFixture.h"

#include <array>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "core/MainConroller.h"
#include "core/StaticData.h"
#include "platform/physics/Physics.h"
#include "player/PlayerController.h"
#include "tests/platform/Programs.h"

namespace vantrel {

namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps line endings
// as stored, which the byte comparisons in the tests rely on.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, std::string_view text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The shell splits args at spaces, and 2>&1 puts error messages into the same text as normal
// output. A result of -1 means the program could not be started or did not exit normally.
int RunAuthor(const std::string& args, std::string* out) {
    std::string cmd = vantrel::test::ProgramCommand(VANTREL_AUTHOR_BIN) + " " + args + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) text.append(buffer.data(), n);
    int status = pclose(pipe);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Only scenes are real copies, because the tests rewrite them and a write through a link would
// change the shipped file. mkdtemp fills in the X characters in place, so pattern holds the real
// path afterwards. An empty result means the folder could not be made.
std::string MakeContentCopy() {
    std::string pattern = (fs::temp_directory_path() / "vantrel-campaign-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    fs::path root = pattern;
    fs::path shipped = VANTREL_SOURCE_DIR "/content";
    for (const auto& entry : fs::directory_iterator(shipped)) {
        std::string name = entry.path().filename().string();
        if (name == "scenes") {
            fs::create_directories(root / name);
            for (const auto& scene : fs::directory_iterator(entry.path()))
                fs::copy_file(scene.path(), root / name / scene.path().filename());
        } else if (name != "missions") {
            fs::create_directory_symlink(entry.path(), root / name);
        }
    }
    fs::create_directories(root / "missions");
    return root.string();
}

// remove_all deletes the links themselves and not the shipped folders behind them. The error code
// overload keeps a failed removal from throwing during teardown.
void RemoveContentCopy(const std::string& root) {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
}

namespace {
// Depth first, a parent before its children. The pointer goes into the document itself, so adding
// to or replacing an array above the node can leave it dangling.
ojson* FindNode(ojson& list, const std::function<bool(ojson&)>& match) {
    for (ojson& node : list) {
        if (match(node)) return &node;
        if (node.contains("children"))
            if (ojson* found = FindNode(node["children"], match)) return found;
    }
    return nullptr;
}

bool HasComponent(ojson& node, std::string_view type) {
    if (!node.contains("components")) return false;
    for (ojson& c : node["components"])
        if (c.value("type", "") == type) return true;
    return false;
}
}  // namespace

void CampaignFixture::SetUpTestSuite() {
    root = MakeContentCopy();
    ASSERT_FALSE(root.empty());
    std::string campaign = VANTREL_SOURCE_DIR "/tests/missions/campaign/";
    WriteFile(root + "/missions/missions.txt", ReadFile(campaign + "missions.txt"));
    WriteFile(root + "/missions/descriptions.txt", ReadFile(campaign + "descriptions.txt"));

    std::string scene_path = root + "/scenes/game.json";
    ojson scene = ojson::parse(ReadFile(scene_path));
    ojson additions = ojson::parse(ReadFile(campaign + "scene_additions.json"));
    ojson* registry = FindNode(scene["objects"], [](ojson& n) { return HasComponent(n, "MissionPoints"); });
    ASSERT_TRUE(registry);
    // The test campaign replaces the shipped one: its points and its containers' objects go first.
    (*registry)["children"] = ojson::array();
    for (ojson& point : additions["points"]) (*registry)["children"].push_back(point);
    ojson* switcher = FindNode(scene["objects"], [](ojson& n) { return HasComponent(n, "SetObjActiveOnLevel"); });
    ASSERT_TRUE(switcher);
    // The containers stay and only their contents go, because the loop below looks them up by
    // name.
    for (ojson& container : (*switcher)["children"]) container["children"] = ojson::array();
    for (auto& [level, objects] : additions["containers"].items()) {
        // A level key such as "5" finds the container named " (5)", with the leading space.
        ojson* container = FindNode((*switcher)["children"], [&name = level](ojson& n) { return n.value("name", "") == " (" + name + ")"; });
        ASSERT_TRUE(container) << level;
        for (ojson& object : objects) (*container)["children"].push_back(object);
    }
    for (ojson& object : additions["objects"]) scene["objects"].push_back(object);
    WriteFile(scene_path, scene.dump(2) + "\n");

    std::string out;
    // InitPoints has to run first, since ParseMissions turns point numbers into references through
    // the registry it builds.
    ASSERT_EQ(RunAuthor("--content " + root + " --scene game --run InitPoints,ParseMissions,ParseDescriptions,SetReward", &out), 0)
        << out;

    // Hand edits of the stored list come after the commands, as in the editor.
    scene = ojson::parse(ReadFile(scene_path));
    // The tool has rewritten the file, so the scene is parsed again and the controller looked up
    // in the new document. Each hand edit is keyed by task index, so "3" changes tasks[3].
    ojson* controller = FindNode(scene["objects"], [](ojson& n) { return HasComponent(n, "TaskController"); });
    ASSERT_TRUE(controller);
    for (ojson& c : (*controller)["components"])
        if (c.value("type", "") == "TaskController")
            for (auto& [index, fields] : additions["hand_edits"].items())
                for (auto& [field, value] : fields.items()) c["tasks"][size_t(std::stoi(index))][field] = value;
    WriteFile(scene_path, scene.dump(2) + "\n");
}

void CampaignFixture::TearDownTestSuite() {
    RemoveContentCopy(root);
    root.clear();
}

// The mission level is set before the scene loads, so that the scene starts with that mission. A
// test may call this again to play another mission in a new world.
void CampaignFixture::Play(int mission) {
    StaticData::MissionLevel = mission;
    NewWorld(WorldOptions{.content_root = root});
    TutorialDone();
    ASSERT_TRUE(world->LoadScene("game"));
    world->RunFrames(3);
}

TaskController& CampaignFixture::Missions() {
    EXPECT_TRUE(MainConroller::Instance && MainConroller::Instance->task_controller);
    return *MainConroller::Instance->task_controller;
}

// The new position is pushed to physics before the frames run, so that zone entries are noticed by
// the time the caller checks them.
void CampaignFixture::MovePlayer(const glm::vec3& at) {
    PlayerController& player = *PlayerController::Instance;
    player.transform().SetPosition(at);
    Physics::SyncTransforms();
    world->RunFrames(3);
}

}  // namespace vantrel
