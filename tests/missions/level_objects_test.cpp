// The mission's scene objects in small scenes of their own: the level switcher and its lookups, the
// single-object switches, the stand-alone zone, the radar and the countdown.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/StaticData.h"
#include "creatures/NPCBehaviour.h"
#include "missions/Radar.h"
#include "missions/SetChildActiveOnPlayerTrigger.h"
#include "missions/SetObjActiveOnLevel.h"
#include "missions/TaskAuxScript.h"
#include "missions/TaskController.h"
#include "missions/Timer.h"
#include "platform/base/Log.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/GameObject.h"
#include "tests/core/ShellFixture.h"

namespace vantrel {
namespace {

// Tests here write a scene as JSON text, load it with LoadAt and read the state back from the live
// objects. The fixture's string builders make a level switcher with ten containers, where a
// container's index is the mission number it stands for. RadarTest and TimerTest derive from this
// fixture and pass scenes of their own through the same LoadAt. The mission number is static state
// shared by whatever is in the scene, so it is set again on each load. A test that loads a second
// scene calls NewWorld first.
class LevelObjects : public ShellFixture {
protected:
    // The mission number is written before the scene is loaded, so a component that reads it while
    // loading or in the first frame sees the right mission. The one frame run here means tests
    // start from a scene that has already begun to play.
    void LoadAt(int mission, const std::string& objects) {
        StaticData::MissionLevel = mission;
        Load(R"({"objects": [)" + objects + "]}");
        world->RunFrames(1);
    }
    // Works for active objects only: Find gives nothing for a hidden one, as the Hide7 check below
    // relies on. Hidden objects have to be reached through a component that refers to them.
    static GameObject& Get(const char* name) {
        GameObject* found = GameObject::Find(name);
        EXPECT_TRUE(found) << name;
        return *found;
    }
    // Builds objects named C0, C1 and so on, with a comma before each but the first. Only C7 can
    // get children, so tests that fill a container load mission 7; with a count of 7 or less
    // inside_seven is dropped.
    static std::string Containers(int count, const std::string& inside_seven = "") {
        std::string out;
        for (int i = 0; i < count; ++i) {
            out += std::string(i ? "," : "") + R"({"name": "C)" + std::to_string(i) + "\"";
            if (i == 7 && !inside_seven.empty()) out += R"(, "children": [)" + inside_seven + "]";
            out += "}";
        }
        return out;
    }
    // Gives the paths "sw/C0", "sw/C1" and so on: the switcher's id, then the child's name. The
    // order matters, because the position in setActiveObj is the mission number.
    static std::string Refs(int count) {
        std::string out;
        for (int i = 0; i < count; ++i) out += std::string(i ? "," : "") + "\"sw/C" + std::to_string(i) + "\"";
        return out;
    }
    // Both arguments are raw JSON, but in different forms: inside_seven is a list of objects
    // without brackets, while inactive is a whole array with its brackets.
    static std::string Switcher(const std::string& inside_seven = "", const std::string& inactive = "[]") {
        return R"({"id": "sw", "name": "Switcher", "components": [{"type": "SetObjActiveOnLevel", "setActiveObj": [)" +
               Refs(10) + R"(], "setInactiveObj": )" + inactive + "}], \"children\": [" + Containers(10, inside_seven) +
               "]}";
    }
};

TEST_F(LevelObjects, TheSwitcherShowsOnlyTheContainerOfTheMission) {
    // The two hidden-object entries sit at indexes 0 and 7 with nulls between them. Only the entry
    // at the mission's own index is switched off, so in mission 7 Hide7 goes and Hide0 stays, and
    // the null entries must do no harm.
    LoadAt(7, Switcher("", R"(["hide0", null, null, null, null, null, null, "hide7"])") +
                  R"(, {"id": "hide7", "name": "Hide7"}, {"id": "hide0", "name": "Hide0"})");
    SetObjActiveOnLevel& sw = *Get("Switcher").GetComponent<SetObjActiveOnLevel>();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(sw.setActiveObj[size_t(i)]->activeSelf(), i == 7) << i;
    EXPECT_EQ(GameObject::Find("Hide7"), nullptr) << "hidden in mission 7";
    EXPECT_NE(GameObject::Find("Hide0"), nullptr);

    NewWorld();
    // Mission 12 lies past the ten entries. No container is shown then, so the key lookup has
    // nothing to search and the radius comes back as 5.
    LoadAt(12, Switcher());
    SetObjActiveOnLevel& past = *Get("Switcher").GetComponent<SetObjActiveOnLevel>();
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(past.setActiveObj[size_t(i)]->activeSelf()) << "a level past the array shows none";
    EXPECT_EQ(past.FindInMissiongOjectsNPCWithKey("Wolf"), nullptr);
    EXPECT_EQ(past.GetRadius(), 5);
}

TEST_F(LevelObjects, MissionObjectsAreFoundAmongDancersFirstThenByTaskKeys) {
    // PlainWolf comes first and also carries the key "Wolf", so a plain search in scene order
    // would return it. Getting DancingWolf shows that one NPCDance in the container is enough to
    // keep the task keys out of the search.
    const std::string mixed = R"(
        {"name": "PlainWolf", "components": [{"type": "NPCBehaviour", "task_keys": ["Wolf"]}]},
        {"name": "Dancer", "components": [{"type": "NPCDance", "Key": "Whale"}]},
        {"name": "DancingWolf", "components": [{"type": "NPCDance", "Key": "Wolf"}]})";
    LoadAt(7, Switcher(mixed));
    SetObjActiveOnLevel& sw = *Get("Switcher").GetComponent<SetObjActiveOnLevel>();
    Transform* found = sw.FindInMissiongOjectsNPCWithKey("Wolf");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->gameObject().name(), "DancingWolf") << "the dancers only, when there are any";
    EXPECT_TRUE(sw.FindWhitKey("Whale"));
    // A longer word that begins with a real key must not match it.
    EXPECT_FALSE(sw.FindWhitKey("Wolf2"));

    NewWorld();
    // With no dancers the search turns to the task keys. Foal has "Horse" as its second key and
    // stands before Mare, so it is the answer: a match on a later key counts as much as one on the
    // first.
    LoadAt(7, Switcher(R"({"name": "Foal", "components": [{"type": "NPCBehaviour", "task_keys": ["Foal", "Horse"]}]},
                         {"name": "Mare", "components": [{"type": "NPCBehaviour", "task_keys": ["Horse"]}]})"));
    SetObjActiveOnLevel& plain = *Get("Switcher").GetComponent<SetObjActiveOnLevel>();
    ASSERT_TRUE(plain.FindInMissiongOjectsNPCWithKey("Horse"));
    EXPECT_EQ(plain.FindInMissiongOjectsNPCWithKey("Horse")->gameObject().name(), "Foal") << "any of its keys";
    EXPECT_EQ(plain.FindInMissiongOjectsNPCWithKey("Bear"), nullptr);
}

TEST_F(LevelObjects, TheRadiusOfTheMissionsMainObject) {
    struct Case {
        const char* inside;
        float radius;
    };
    // With no collider the radius is 5. The same capsule on the same scale then gives 6 on a plain
    // object, 3 when that object is the only dancer, and 0.5 when a second dancer stands beside
    // it, even though the second has no collider.
    const Case cases[] = {
        {R"({"name": "Rock"})", 5},
        {R"({"name": "Log", "scale": [3, 1, 1], "components": [{"type": "CapsuleCollider", "height": 2, "radius": 0.5}]})", 6},
        {R"({"name": "Whale", "scale": [3, 1, 1], "components": [{"type": "CapsuleCollider", "height": 2, "radius": 0.5},
            {"type": "NPCDance", "Key": "Whale"}]})", 3},
        {R"({"name": "Whale", "scale": [3, 1, 1], "components": [{"type": "CapsuleCollider", "height": 2, "radius": 0.5},
            {"type": "NPCDance", "Key": "Whale"}]}, {"name": "Calf", "components": [{"type": "NPCDance", "Key": "Calf"}]})", 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inside);
        // A world for each row, so that Get("Switcher") cannot find the switcher of the row
        // before.
        NewWorld();
        LoadAt(7, Switcher(c.inside));
        EXPECT_FLOAT_EQ(Get("Switcher").GetComponent<SetObjActiveOnLevel>()->GetRadius(), c.radius);
    }
}

TEST_F(LevelObjects, MothersAreChosenByTheMissionNumberInTheirNames) {
    LoadAt(7, Switcher() + R"(, {"name": "Mother 3", "tag": "Mother"}, {"name": "Mother 7", "tag": "Mother", "position": [5, 0, 5]})");
    SetObjActiveOnLevel& sw = *Get("Switcher").GetComponent<SetObjActiveOnLevel>();
    // This lookup also changes the scene: on a match it renames the container at that index, which
    // the checks below read back.
    Transform* mother = sw.GetPointTarget(7);
    ASSERT_TRUE(mother);
    EXPECT_EQ(mother->gameObject().name(), "Mother 7");
    // The container was C7 until the lookup. The leading space is part of the new name.
    EXPECT_EQ(sw.setActiveObj[7]->name(), " (7) Bring");
    EXPECT_EQ(sw.GetPointTarget(9), nullptr);
    EXPECT_EQ(sw.setActiveObj[9]->name(), "C9") << "no match renames nothing";
}

TEST_F(LevelObjects, SingleObjectsFollowTheMissionLevel) {
    // "Off" starts inactive, so the switch refers to it by id. The test can find it by name only
    // once SetActiveItem has turned it on.
    const std::string objects = R"(
        {"name": "OnlySurvival", "components": [{"type": "DestroyIfLevelDoesntMatch", "levelNumber": 0}]},
        {"name": "OnlyFour", "components": [{"type": "DestroyIfLevelDoesntMatch", "levelNumber": 4}]},
        {"id": "off", "name": "Off", "active": false},
        {"name": "Switch", "components": [{"type": "SetActiveItem", "item": "off"}]})";
    LoadAt(0, objects);
    // One more frame after the one in LoadAt, so that objects destroyed for a wrong level are gone
    // before Find looks for them.
    world->RunFrames(1);
    EXPECT_TRUE(GameObject::Find("OnlySurvival"));
    EXPECT_FALSE(GameObject::Find("OnlyFour"));
    EXPECT_TRUE(GameObject::Find("Off")) << "switched on before the first frame";
    NewWorld();
    LoadAt(4, objects);
    world->RunFrames(1);
    EXPECT_FALSE(GameObject::Find("OnlySurvival"));
    EXPECT_TRUE(GameObject::Find("OnlyFour"));
}

TEST_F(LevelObjects, AChildShowsWhileTheObjectNamedPlayerIsInside) {
    LoadAt(0, R"(
        {"name": "Sign", "position": [0, 0, 0], "components": [{"type": "SphereCollider", "is_trigger": true, "radius": 3},
            {"type": "SetChildActiveOnPlayerTrigger"}], "children": [{"name": "Glow", "active": false}, {"name": "Second"}]},
        {"name": "Player", "position": [20, 0, 0], "components": [{"type": "Rigidbody", "is_kinematic": true},
            {"type": "SphereCollider", "radius": 0.5}]},
        {"name": "Impostor", "tag": "Player", "position": [-20, 0, 0], "components": [{"type": "Rigidbody", "is_kinematic": true},
            {"type": "SphereCollider", "radius": 0.5}]})");
    // The child is taken from the component because Glow starts inactive and Find would not return
    // it. "Second" is there to show that the first child is the one chosen.
    GameObject* glow = Get("Sign").GetComponent<SetChildActiveOnPlayerTrigger>()->Child();
    ASSERT_TRUE(glow);
    EXPECT_EQ(glow->name(), "Glow");
    // One unit from the centre is well inside the sign's radius of 3. The impostor stays there to
    // the end, so the last check also shows that it does not keep the child lit after Player has
    // left.
    Get("Impostor").transform().SetPosition({1, 0, 0});
    world->RunFrames(3);
    EXPECT_FALSE(glow->activeSelf()) << "the tag is not what counts";
    Get("Player").transform().SetPosition({0, 0, 1});
    world->RunFrames(3);
    EXPECT_TRUE(glow->activeSelf());
    Get("Player").transform().SetPosition({20, 0, 0});
    world->RunFrames(3);
    EXPECT_FALSE(glow->activeSelf());
}

TEST_F(LevelObjects, TheStandAloneZoneSelectsAnEntry) {
    // The three arrays are parallel: one index picks the position, the radius and the special
    // name. Entry 0 has radius 0 and entry 1 has radius 4, which gives both kinds of entry.
    LoadAt(0, R"(
        {"id": "p0", "name": "P0", "position": [10, 0, 0]}, {"id": "p1", "name": "P1", "position": [1.25, 2, -3]},
        {"id": "arrow", "name": "Arrow"},
        {"name": "Aux", "components": [{"type": "SphereCollider", "is_trigger": true},
            {"type": "TaskAuxScript", "arrow": "arrow", "positions": ["p0", "p1"], "radiuses": [0, 4],
             "special_names": ["none", "well"]}]})");
    TaskAuxScript& aux = *Get("Aux").GetComponent<TaskAuxScript>();
    SphereCollider& zone = *aux.GetComponent<SphereCollider>();
    GameObject& arrow = Get("Arrow");
    // A radius of 0 means there is no place to reach, so the zone is switched off and counts as
    // correct at once, with the arrow hidden.
    aux.SetMission(0);
    EXPECT_FALSE(zone.enabled());
    EXPECT_TRUE(aux.correct_zone);
    EXPECT_FALSE(arrow.activeSelf());
    // With a radius the component moves its own object to the entry's position, resizes the
    // collider and clears correct_zone until the zone is entered.
    aux.SetMission(1);
    EXPECT_TRUE(zone.enabled());
    EXPECT_EQ(zone.radius(), 4);
    EXPECT_EQ(aux.transform().position(), glm::vec3(1.25f, 2, -3));
    EXPECT_FALSE(aux.correct_zone);
    // The capture has to exist before the two calls, since it is their log lines that are checked.
    Log::Capture cap;
    aux.DebugActivateTask(1);
    aux.DebugActivateTask(0);
    ASSERT_EQ(cap.lines().size(), 2u);
    // Positions print with one decimal. 1.25 is held exactly in binary and the tie goes to the
    // even digit, so it reads 1.2 and not 1.3.
    EXPECT_EQ(cap.lines()[0].text, "ID: 1, Position: (1.2, 2.0, -3.0), Radius: 4, Special: well");
    // A radius of 0 turns both the position and the radius into a dash, although entry 0 does have
    // a point at (10, 0, 0).
    EXPECT_EQ(cap.lines()[1].text, "ID: 0, Position: -, Radius: -, Special: none");
    EXPECT_TRUE(zone.enabled()) << "the debug call enables the zone even without a radius";
    EXPECT_FALSE(aux.correct_zone);
}

TEST_F(LevelObjects, AReachTaskCompletesOnEntryOnlyWithNothingLeftToCount) {
    // The text stops just before the value of task_keys_values, so each use adds its own list and
    // closing brace. The empty task at index 0 makes the two real ones ids 1 and 2: the first
    // still wants a wolf, the second wants nothing.
    const std::string task = R"({"description": "[1]", "action_req": "Reach", "point": "spot", "radius": 4, "task_keys_values": )";
    LoadAt(1, R"({"id": "spot", "name": "Spot", "position": [30, 0, 0]},
        {"name": "TaskController", "components": [{"type": "SphereCollider", "is_trigger": true},
          {"type": "TaskController", "tasks": [{}, )" + task + R"([{"task_key": "Wolf", "value": 1}]}, )" + task + R"([]}]}]},
        {"name": "Player", "tag": "Player", "position": [0, 0, 0], "components": [{"type": "Rigidbody", "is_kinematic": true},
          {"type": "SphereCollider", "radius": 0.5}]})");
    TaskController& tc = *Get("TaskController").GetComponent<TaskController>();
    GameObject& player = Get("Player");
    // The order of ids matters, since both rounds share one controller: id 1 must leave the count
    // at 0 for id 2 to bring it to 1.
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        // The player goes back to the origin, 30 units from the spot, and gets frames to leave the
        // old zone. Otherwise the second round would begin with the player already inside and
        // there would be no new entry to test.
        player.transform().SetPosition({0, 0, 0});
        world->RunFrames(3);
        tc.SetTask(id);
        world->RunFrames(2);
        EXPECT_FALSE(tc.correct_zone);
        player.transform().SetPosition({30, 0, 1});
        world->RunFrames(3);
        EXPECT_TRUE(tc.correct_zone);
        EXPECT_EQ(tc.CompletedCount(), id == 1 ? 0 : 1) << "a wolf still to kill keeps the mission open";
    }
    EXPECT_FALSE(tc.IsBit("Wolf")) << "no bite outside a bite task";
}

// Entry 0 of the radar is the player's own marker, so the first animal in the scene shows on dot
// 1, the second on dot 2 and the third on dot 3.
class RadarTest : public LevelObjects {
protected:
    // A radar with four dots (entry 0 the marker), the player at the origin and the given animals.
    void LoadRadar(const std::string& animals) {
        std::string objects = R"({"name": "Player", "position": [0, 0, 0]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
              {"name": "Radar", "components": [{"type": "RectTransform"}, {"type": "Radar",
                "radarObjects": ["Radar/Me", "Radar/D1", "Radar/D2", "Radar/D3"]}], "id": "Radar", "children": [
                {"name": "Me", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
                {"name": "D1", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
                {"name": "D2", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
                {"name": "D3", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]})";
        // The comma is added only when there are animals, as the list would otherwise end in a
        // stray comma.
        if (!animals.empty()) objects += "," + animals;
        LoadAt(0, objects);
    }
    // Reads the colour through Radar::Instance, so LoadRadar must have run. A dot with nothing to
    // show is told by an alpha of 0.
    static Color Dot(int i) { return Radar::Instance->botColor[size_t(i)]->color; }
    static std::string Animal(const char* name, glm::vec3 at, int damage, bool agressive) {
        return Str(R"({"name": ")", name, R"(", "position": [)", at.x, ",", at.y, ",", at.z,
                   R"(], "components": [{"type": "NPCBehaviour", "damage": )", damage, R"(, "agressive": )",
                   agressive ? "true" : "false", "}]}");
    }
};

TEST_F(RadarTest, WithoutAnimalsOnlyTheMarkerShows) {
    LoadRadar("");
    for (int i = 1; i < 4; ++i) EXPECT_EQ(Dot(i).a, 0) << i;
    EXPECT_EQ(Dot(0), Color::White());
}

TEST_F(RadarTest, DotsAreColouredByDangerWithinRange) {
    // Range is checked on the squared distance, height included. Fierce is at 4900 + 49 + 0.81 =
    // 4949.81 and shows; Edge is at 4900 + 49 + 1 = 4950 and does not, so the limit itself is
    // outside.
    LoadRadar(Animal("Calm", {10, 0, 5}, 0, true) + "," + Animal("Fierce", {70, 7, 0.9f}, 5, true) + "," +
              Animal("Edge", {70, 7, 1}, 5, false));
    EXPECT_EQ(Dot(1), Radar::Harmless) << "no damage is harmless even when aggressive";
    EXPECT_EQ(Dot(2), Radar::Aggressive) << "just inside the range";
    EXPECT_EQ(Dot(3).a, 0) << "a squared distance of exactly 4950 is out";
    // The animal's x stays x on the radar and its z becomes y, one unit for one.
    EXPECT_EQ(Get("D1").transform().localPosition(), glm::vec3(10, 5, 0));
    GameObject& edge = Get("Edge");
    edge.GetComponent<NPCBehaviour>()->agressive = false;
    edge.transform().SetPosition({20, 0, 0});
    world->RunFrames(1);
    EXPECT_EQ(Dot(3), Radar::Fighter) << "can fight but is not aggressive";
}

TEST_F(RadarTest, DestroyedAnimalsLeaveAndTheRadarTurnsWithThePlayer) {
    LoadRadar(Animal("First", {0, 0, 10}, 5, true) + "," + Animal("Second", {10, 0, 0}, 0, false));
    EXPECT_EQ(Dot(1), Radar::Aggressive);
    EXPECT_EQ(Dot(2), Radar::Harmless);
    // Second must take over dot 1, and dot 2 must be cleared and not keep the colour it had.
    Destroy(&Get("First"));
    world->RunFrames(2);
    EXPECT_EQ(Dot(1), Radar::Harmless) << "the next animal moves up";
    EXPECT_EQ(Dot(2).a, 0);
    Get("Player").transform().SetEulerAngles({0, 90, 0});
    world->RunFrames(1);
    EXPECT_NEAR(Radar::Instance->a, 90, 1e-3);
    // The whole radar object turns about z by the player's heading, so the dots turn with it as
    // its children.
    EXPECT_NEAR(Get("Radar").transform().localEulerAngles().z, 90, 1e-3);
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1. The marker's -90 cancels the 90 of its parent, which keeps it upright.
    EXPECT_NEAR(std::abs(glm::dot(Get("Me").transform().localRotation(), Euler(0, 0, -90))), 1, 1e-5)
        << "the marker keeps its own turn";
}

class TimerTest : public LevelObjects {
protected:
    // The mission being played and the timer's own level are given apart, so a test can make them
    // differ. The scene needs a TaskController, because completion is read from it.
    void LoadTimer(int mission, int level, float seconds) {
        LoadAt(mission, Str(R"({"name": "TaskController", "components": [{"type": "TaskController"}]},
            {"id": "text", "name": "TimerText", "components": [{"type": "Text"}]},
            {"name": "Timer", "components": [{"type": "Timer", "levelNumber": )", level, R"(, "seconds": )", seconds,
                                            R"(, "timerText": "text"}]})"));
    }
    // A hidden text is not found by name, so it is reported as a word of its own and does not fail
    // inside Get.
    static std::string Shown() { return GameObject::Find("TimerText") ? Get("TimerText").GetComponent<Text>()->text : "(hidden)"; }
    static int Completed() { return TaskController::Instance->CompletedCount(); }
};

TEST_F(TimerTest, ATimerOfAnotherLevelStaysHiddenAndIdle) {
    LoadTimer(4, 5, 3);
    EXPECT_EQ(GameObject::Find("TimerText"), nullptr);
    // Five seconds is longer than the timer's three, so a timer that ran unseen would have
    // completed by now.
    world->RunSeconds(5);
    EXPECT_EQ(Completed(), 0);
}

TEST_F(TimerTest, ItCountsDownASecondAtATimeAndCompletesAtZero) {
    LoadTimer(4, 4, 3);
    // The first value is read after LoadAt's single frame, when no full second has passed, so the
    // whole 3 still shows.
    std::vector<std::string> seen{Shown()};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Completed(), 0);
        world->RunSeconds(1);
        seen.push_back(Shown());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1", "0"}));
    EXPECT_EQ(Completed(), 1);
    world->RunSeconds(3);
    EXPECT_EQ(Completed(), 1) << "it does not restart";
}

TEST_F(TimerTest, NoTimeCompletesAtOnceShowingTheStart) {
    // Completion comes within the one frame that LoadAt runs. The text keeps the start value as
    // given, so a negative time shows as -2 and is not raised to 0.
    for (float seconds : {0.0f, -2.0f}) {
        NewWorld();
        LoadTimer(4, 4, seconds);
        EXPECT_EQ(Completed(), 1);
        EXPECT_EQ(Shown(), seconds == 0 ? "0" : "-2");
    }
}

TEST_F(TimerTest, AddedTimeLengthensTheCount) {
    LoadTimer(4, 4, 2);
    Get("Timer").GetComponent<Timer>()->AddTime(10);
    // 2 + 10 makes 12 seconds. After 11.5 of them eleven whole seconds have been taken off, which
    // leaves 1 on show; one more second goes past 12 and completes the mission.
    world->RunSeconds(11.5);
    EXPECT_EQ(Completed(), 0);
    EXPECT_EQ(Shown(), "1");
    world->RunSeconds(1);
    EXPECT_EQ(Completed(), 1);
}

}  // namespace
}  // namespace vantrel
