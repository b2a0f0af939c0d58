// The vantrel in the shipped game scene: wired to its HUD, and driven by the headless runner's script through
// the same controls a player touches, read back through the dump.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <glm/geometric.hpp>

#include "app/GameAutomation.h"
#include "core/InGamePopup.h"
#include "core/MainConroller.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/base/Log.h"
#include "platform/content/Json.h"
#include "platform/input/Input.h"
#include "platform/input/TouchControls.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraFollow.h"
#include "platform/scene/GameObject.h"
#include "platform/system/Application.h"
#include "platform/ui/EventSystem.h"
#include "player/PlayerController.h"
#include "tests/core/ShellFixture.h"
#include "tests/platform/Programs.h"

namespace vantrel {
namespace {

// Takes the plain shell fixture, because each test loads the shipped game scene itself and reaches
// the vantrel through the controllers' Instance. Settings that shape the scene, such as
// TutorialDone and the build kind, are made before LoadScene.
class PlayerGameScene : public ShellFixture {};

TEST_F(PlayerGameScene, TheVantrelLoadsCleanlyWithItsHud) {
    Application::OverrideDevelopmentBuild(false);
    // Set up ahead of the load so that lines logged while the scene is being built are checked
    // too. One line above Info level fails the test and is printed with its text.
    Log::Capture cap;
    TutorialDone();
    ASSERT_TRUE(world->LoadScene("game"));
    world->RunSeconds(1);
    for (const LogLine& line : cap.lines())
        EXPECT_EQ(line.level, LogLevel::Info) << Log::LevelName(line.level) << ": " << line.text;

    ASSERT_TRUE(PlayerController::Instance);
    PlayerController& p = *PlayerController::Instance;
    EXPECT_TRUE(p.playerHeight && p.btn_eat_image && p.btn_ally_image && p.attack_button && p.damage_popup &&
                p.hp_indicator && p.enrg_indicator && p.hunger_indicator && p.water_indicator &&
                p.inter_serch && p.enemy_inter_serch && p.jump_target && p.allyTarget && p.anim &&
                p.playerMotionAudioSource && p.playerAirMotionAudioSource);
    for (const char* control : {"Jump", "Attack", "Fireball", "HeightSlider", "Joystick"})
        EXPECT_TRUE(GameObject::Find(control)) << control;
    EXPECT_TRUE(p.IsGrounded());
    // The model is a template of its own under the body: the clips must still reach every part they move.
    ASSERT_TRUE(p.anim->controller);
    // An empty path names no part below the animator, so it is let through. A part renamed in the
    // model but not in the clips is caught here.
    for (const std::string& path : p.anim->controller->pose_paths())
        EXPECT_TRUE(path.empty() || p.anim->transform().Find(path)) << "the model has no " << path;

    Json dump;
    GameAutomation().dumps.WriteAll(dump);
    const Json& player = dump["player"];
    // A need is dumped as its current value and its maximum. Hunger is still full because its
    // first tick comes 2 s after the boot and only 1 s has run.
    EXPECT_EQ(player["stats"]["hunger"], Json::array({100, 100}));
    EXPECT_EQ(player["grounded"], true);
    EXPECT_EQ(player["jumping"], false);
    EXPECT_EQ(player["near"], Json::array());
    EXPECT_EQ(player["eat_button"], Json({{"visible", false}, {"sprite", "eat"}}));
    EXPECT_EQ(player["ally_button"], Json({{"visible", false}, {"sprite", "ally"}}));
    EXPECT_EQ(player["lose_screen"], false);
    EXPECT_EQ(player["position"].size(), 3u);
}

// Setting up twice could go wrong in two ways: a second hunger routine would drain at double pace,
// and rebuilt needs would undo what the player had lost. The test looks for both.
TEST_F(PlayerGameScene, TheControllerSetsTheVantrelUpOnceAsTheSceneBoots) {
    TutorialDone();
    ASSERT_TRUE(world->LoadScene("game"));
    ASSERT_TRUE(MainConroller::Instance && MainConroller::Instance->player);
    PlayerController& p = *MainConroller::Instance->player;
    // No frame has run yet, so this holds only if the controller sets the vantrel up during the
    // load and does not leave it to Start.
    EXPECT_EQ(PlayerController::Instance.get(), &p) << "ready before the first frame";
    EXPECT_EQ(p.Stats().GetMaxValue(StatType::hunger), 100);
    // One hunger routine, ticking every 2 s from the boot: its own Start and a second Init add nothing.
    world->RunSeconds(2.1);
    // One tick at 2 s takes 100 to 99; a second routine would have left 98.
    EXPECT_EQ(p.Stats()[StatType::hunger], 99);
    p.Stats()[StatType::hunger] = 50;
    p.Init();
    EXPECT_EQ(p.Stats()[StatType::hunger], 50) << "the needs are not rebuilt";
    world->RunSeconds(2);
    // The next tick falls at 4 s, inside this wait that ends at about 4.1 s, so exactly one point
    // is lost.
    EXPECT_EQ(p.Stats()[StatType::hunger], 49);
}

TEST_F(PlayerGameScene, TheTouchControlsHideAsOneWithThePause) {
    TutorialDone();
    ASSERT_TRUE(world->LoadScene("game"));
    world->RunFrames(2);
    MainConroller& c = *MainConroller::Instance;
    PlayerController& p = *c.player;
    ASSERT_TRUE(c.MCR);
    std::vector<GameObject*> controls{&p.btn_eat_image->gameObject(), &p.btn_ally_image->gameObject()};
    for (const char* name : {"Joystick", "HeightSlider", "Attack", "Jump", "Fireball"}) {
        GameObject* control = GameObject::Find(name);
        ASSERT_TRUE(control) << name;
        controls.push_back(control);
    }
    // A common parent is what lets a single switch hide them all. A control placed elsewhere in
    // the scene would stay on screen during a pause.
    for (GameObject* control : controls)
        EXPECT_EQ(control->transform().parent(), &c.MCR->transform()) << control->name();
    // Switched on by hand, as there is no food near. The pause must leave each control's own flag
    // alone: Eat comes back with the rest, while Ally, which was hidden before, stays hidden.
    p.btn_eat_image->gameObject().SetActive(true);
    c.Pause();
    for (GameObject* control : controls) EXPECT_FALSE(control->activeInHierarchy()) << control->name();
    c.Play(true);
    for (GameObject* control : controls)
        EXPECT_EQ(control->activeInHierarchy(), control->name() != "Ally") << control->name();
}

TEST_F(PlayerGameScene, TheCameraFollowsTheVantrelAndFloatingTextsTurnToIt) {
    TutorialDone();
    ASSERT_TRUE(world->LoadScene("game"));
    world->RunFrames(2);
    PlayerController& p = *PlayerController::Instance;
    ASSERT_TRUE(p.camera);
    auto* follow = p.camera->GetComponent<CameraFollow>();
    ASSERT_TRUE(follow);
    EXPECT_EQ(follow->target.get(), &p.transform());
    Input::SetAxis("Vertical", 1);
    world->RunSeconds(3);
    Input::SetAxis("Vertical", 0);
    // The vantrel has stopped; this gives the camera time to catch up before its place is
    // measured.
    world->RunSeconds(2);
    const glm::vec3 behind = p.position() - p.camera->transform().position();
    // The vector runs from the camera to the vantrel, so its share along the facing is the
    // distance the camera lies behind. A camera in front would give a negative number.
    EXPECT_GT(glm::dot(p.transform().forward(), behind), 5) << "the camera stays behind the vantrel";
    EXPECT_EQ(InGamePopup::ViewCamera(), &p.camera->transform());

    // Floating texts read the vantrel's camera, not whichever camera is tagged main.
    GameObject& other = GameObject::Create("Other camera");
    p.camera = &other.AddComponent<Camera>();
    EXPECT_EQ(InGamePopup::ViewCamera(), &other.transform());
}

TEST_F(PlayerGameScene, TheVantrelsLookFollowsWhatItDoesAndItsDeathPlaysThroughThePause) {
    Application::OverrideDevelopmentBuild(false);
    TutorialDone();
    ASSERT_TRUE(world->LoadScene("game"));
    world->RunSeconds(1);
    PlayerController& p = *PlayerController::Instance;
    Animator& anim = *p.anim;
    // Reads the state anew at each call; a stored copy would keep showing the state at the time it
    // was taken.
    const auto state = [&] { return anim.GetCurrentStateInfo(); };
    EXPECT_TRUE(state().IsName("Idle")) << "standing at the start";
    Input::SetAxis("Vertical", 1);
    world->RunSeconds(0.5);
    EXPECT_TRUE(state().IsName("Walk"));
    Input::SetAxis("Vertical", 0);
    world->RunSeconds(0.5);
    p.AttackTail();
    // The wait is short on purpose: the clip has to be caught while it plays. The full second
    // after each action then lets it end before the next one.
    world->RunFrames(2);
    EXPECT_TRUE(state().IsName("AttackTail"));
    world->RunSeconds(1);
    p.TakeDamege(1, nullptr);
    world->RunFrames(2);
    EXPECT_TRUE(state().IsName("Hit")) << "a flinch";
    world->RunSeconds(1);
    p.Jump();
    world->RunFrames(2);
    EXPECT_TRUE(state().IsName("Jump"));
    p.playerHeight->SetValue(1);
    world->RunSeconds(1.5);
    EXPECT_TRUE(state().IsName("Flap")) << "climbing";
    // The vantrel is still in the air from the climb, so letting the slider down gives a glide and
    // not a landing.
    p.playerHeight->SetValue(0);
    world->RunSeconds(1);
    EXPECT_TRUE(state().IsName("Glide"));

    // Far more than the full health of 100, so what earlier steps took away makes no difference.
    p.TakeDamege(100000, nullptr);
    world->RunFrames(2);
    ASSERT_TRUE(state().IsName("Death"));
    // Kept to compare with a later reading: the state's name alone would also be right for a clip
    // frozen at its first frame.
    float at_death = state().normalized_time;
    world->RunSeconds(1);
    EXPECT_GT(state().normalized_time, at_death) << "the fall plays on while the lose screen pauses the game";
    EXPECT_TRUE(state().IsName("Death"));
}

TEST_F(PlayerGameScene, TheDebugRefillFillsEveryNeedThroughTheStats) {
    // Chosen before the scene loads, since the refill button is looked up as part of the
    // development build.
    Application::OverrideDevelopmentBuild(true);
    TutorialDone();
    ASSERT_TRUE(world->LoadScene("game"));
    world->RunFrames(2);
    PlayerController& p = *PlayerController::Instance;
    for (StatType need : AllStatTypes) p.Stats()[need] = 10;
    std::vector<StatType> written;
    // Subscribed after the needs are lowered, so the record holds the refill's writes and nothing
    // else. The comparison below then asks for each need once, in the order of AllStatTypes.
    Subscription sub =
        p.Stats().OnValueChanged.Subscribe([&](StatType type, int) { written.push_back(type); });
    GameObject* button = GameObject::Find("RefreshPlayer");
    ASSERT_TRUE(button);
    ASSERT_TRUE(EventSystem::Click(*button));
    EXPECT_EQ(written, std::vector<StatType>(AllStatTypes.begin(), AllStatTypes.end()));
    for (StatType need : AllStatTypes) EXPECT_EQ(p.Stats()[need], 100) << StatTypeName(need);
    EXPECT_FLOAT_EQ(p.hp_indicator->Value(), 1);
    EXPECT_FLOAT_EQ(p.water_indicator->Value(), 1);
}

// What one run of the headless program left behind: its exit code, its error output for failure
// messages, and the dumps in the order they were written.
struct RunResult {
    int exit_code;
    std::string err;
    std::vector<Json> dumps;
};

// Writes the script to a folder of its own, runs the headless program on it through the shell,
// waits for it to end, and reads the error text and dumps back before the folder is removed.
RunResult RunGame(const std::string& script) {
    namespace fs = std::filesystem;
    // The process id keeps runs of other checkouts on the same machine out of this folder, which is removed.
    fs::path dir = fs::temp_directory_path() / ("vantrel_player_script_" + std::to_string(getpid()));
    // A dump or save left by an earlier run with the same process id would otherwise be mixed into
    // this one.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the program starts.
    std::ofstream(dir / "script.txt") << script;
    std::string cmd = vantrel::test::ProgramCommand(VANTREL_HEADLESS_BIN) +
                      " --content " VANTREL_SOURCE_DIR "/content --scene game --seconds 0 --prefs " +
                      (dir / "prefs.sqlite").string() + " --script " + (dir / "script.txt").string() +
                      " --dump " + (dir / "dump.jsonl").string() + " 2>" + (dir / "err.txt").string();
    int status = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code itself, so the code has to be taken out
    // of it.
    RunResult r{WEXITSTATUS(status), "", {}};
    std::stringstream err;
    // With an empty error file this insertion sets the stream's fail bit, but str() still gives
    // the empty text that is wanted.
    err << std::ifstream(dir / "err.txt").rdbuf();
    r.err = err.str();
    std::ifstream in(dir / "dump.jsonl");
    // Each line is one complete JSON document, so the file is parsed line by line and not as a
    // whole.
    for (std::string line; std::getline(in, line);) r.dumps.push_back(Json::parse(line));
    fs::remove_all(dir);
    return r;
}

TEST(PlayerScript, WalksTurnsFliesJumpsAndEatsThroughTheHud) {
    RunResult r = RunGame(
        // A fresh save starts with the tutorial, which a player skips.
        "press TutorialSkip\n"
        "wait 1\n"
        // Walk up to the apple ahead and eat it.
        "axis Vertical 1\nwait 0.9\naxis Vertical 0\nwait 0.1\ndump\n"
        "press Eat\nwait 0.1\ndump\n"
        // Turn on the spot.
        "axis Horizontal 1\nwait 0.5\naxis Horizontal 0\nwait 0.1\ndump\n"
        // Climb with the slider held, then let go.
        "down HeightSlider\nslider HeightSlider 1\nwait 1\ndump\nup HeightSlider\nwait 0.1\ndump\n"
        // Land, then jump.
        "wait 6\ndump\npress Jump\nwait 0.2\ndump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The script asks for seven dumps, numbered 0 to 6 below. The eighth comes without a dump
    // command and is not looked at.
    ASSERT_GE(r.dumps.size(), 8u);
    auto player = [&](size_t i) { return r.dumps[i]["player"]; };

    EXPECT_GT(player(0)["position"][2].get<float>(), 6);
    EXPECT_EQ(player(0)["near"], Json::array({"Apple"}));
    EXPECT_EQ(player(0)["eat_button"], Json({{"visible", true}, {"sprite", "eat"}}));
    EXPECT_EQ(player(1)["near"], Json::array()) << "a single-use food is eaten";
    EXPECT_EQ(player(1)["eat_button"]["visible"], false);

    // Half a second of full stick turns the vantrel by 60 degrees, a rate of 120 a second; the 3
    // degrees allow for where the frames fall.
    EXPECT_NEAR(player(2)["heading"].get<float>(), 60, 3);

    EXPECT_EQ(player(3)["grounded"], false);
    EXPECT_GT(player(3)["position"][1].get<float>(), 8);
    const float after_release = player(4)["position"][1].get<float>();
    // Read 0.1 s after the slider is let go. Some rise may carry on, but it must stay under 1.7
    // units.
    EXPECT_LT(after_release, player(3)["position"][1].get<float>() + 1.7f) << "the slider sprang back";

    EXPECT_EQ(player(5)["grounded"], true);
    EXPECT_EQ(player(6)["jumping"], true);
    EXPECT_GT(player(6)["position"][1].get<float>(), 0.5f);
    // The jump has to be paid for in energy; the first number of the pair is the current value.
    EXPECT_LT(player(6)["stats"]["energy"][0].get<int>(), 100);
    EXPECT_EQ(player(6)["lose_screen"], false);
}

}  // namespace
}  // namespace vantrel
