// The shipped campaign as tools/make_campaign.py wrote it into the game scene: the stored list, and a few
// missions of each kind started as the menu starts them.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include <glm/geometric.hpp>

#include "core/MainConroller.h"
#include "core/SetDayTime.h"
#include "core/StaticData.h"
#include "missions/TaskController.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/GameObject.h"
#include "player/PlayerController.h"
#include "tests/core/ShellFixture.h"

namespace vantrel {
namespace {

// Loads the real game scene for a chosen mission and checks the campaign stored in it, first as a
// whole list and then by starting single missions. Play sets the mission level, builds a fresh
// world, loads the scene and runs a few frames, then hands back that world's task controller. Each
// call replaces the world, so references taken from an earlier Play must not be used after the
// next one. PlayerAt needs a Play before it, as it reads the player's global instance.
class ShippedCampaign : public ShellFixture {
protected:
    TaskController& Play(int mission) {
        // Set before the scene loads, so that its objects start up with this mission already
        // chosen.
        StaticData::MissionLevel = mission;
        NewWorld();
        EXPECT_TRUE(world->LoadScene("game"));
        world->RunFrames(3);
        EXPECT_TRUE(MainConroller::Instance && MainConroller::Instance->task_controller);
        return *MainConroller::Instance->task_controller;
    }
    static glm::vec3 PlayerAt() { return PlayerController::Instance->position(); }
};

TEST_F(ShippedCampaign, FortyMissionsOfEveryKindWithRisingRewards) {
    TaskController& missions = Play(0);
    const std::vector<Task>& tasks = missions.tasks;
    // Entry 0 is the game without a mission, so mission numbers are also indexes: 1 to 40 make 41
    // entries.
    ASSERT_EQ(tasks.size(), 41u);
    std::map<TaskAction, int> actions;
    std::set<std::string> keys;
    for (size_t i = 1; i < tasks.size(); ++i) {
        SCOPED_TRACE(i);
        const Task& t = tasks[i];
        ++actions[t.action_req];
        for (const TaskKeyValuePair& pair : t.task_keys_values) keys.insert(pair.task_key);
        // Strictly more than the entry before; mission 1 is compared with entry 0 too.
        EXPECT_GT(t.reward, tasks[i - 1].reward);
        ASSERT_TRUE(t.point) << "every mission has its place";
        EXPECT_NE(t.point->gameObject().name(), "MissionPoints") << "a registered point, not the registry";
        EXPECT_FALSE(t.description.empty());
        EXPECT_NE(t.description[0], '[') << "the descriptions replaced the working captions";
        EXPECT_FALSE(t.shortDescription.empty());
    }
    EXPECT_EQ(tasks[1].reward, 100);
    EXPECT_EQ(tasks[40].reward, 2250);
    // An action that no mission uses gets a zero from the map's operator[], and so fails here.
    for (TaskAction a : {TaskAction::Eat, TaskAction::Kill, TaskAction::Reach, TaskAction::Bring, TaskAction::Save,
                         TaskAction::Bite})
        EXPECT_GE(actions[a], 4) << int(a);
    for (const char* kind :
         {"Horse", "Wolf", "Fox", "Snake", "Boar", "Bear", "Vantrel", "Unicorn", "Wizard", "Peasant"})
        EXPECT_TRUE(keys.count(kind)) << kind;
}

// Each starts where its own start puts the player, with the place to go (or the target) not far off.
TEST_F(ShippedCampaign, MissionsStartAtTheirPlaceWithTheirZone) {
    struct Case {
        int mission;
        TaskAction action;
        float radius;  // 0: whatever the target's size gives
        const char* point;
    } cases[] = {
        {1, TaskAction::Reach, 6, "Point_1"},   {3, TaskAction::Eat, 14, "Point_3"},
        {5, TaskAction::Bite, 4, nullptr},      {8, TaskAction::Save, 5, "Victim_8"},
        {14, TaskAction::Bring, 20, "Point_14"}, {19, TaskAction::Bite, 4, nullptr},
        {34, TaskAction::Kill, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        TaskController& missions = Play(c.mission);
        const Task& task = missions.Current_task();
        EXPECT_EQ(task.action_req, c.action);
        ASSERT_TRUE(task.ZoneReq());
        // A zero radius, as for mission 34, skips this check, just as a null point skips the name
        // check below.
        if (c.radius > 0) EXPECT_FLOAT_EQ(task.radius, c.radius);
        if (c.point) EXPECT_EQ(task.point->gameObject().name(), c.point);
        // The start marker is optional: for mission 5 the path is "SetObjActiveOnLevel/
        // (5)/Start_5", and where nothing is found only the distance to the target is checked.
        if (GameObject* start = GameObject::Find("SetObjActiveOnLevel/ (" + std::to_string(c.mission) + ")/Start_" +
                                                 std::to_string(c.mission)))
            EXPECT_LT(glm::distance(PlayerAt(), start->transform().position()), 1.0f);
        EXPECT_LT(glm::distance(PlayerAt(), task.point->position()), 130.0f)
            << "targets are found round the mission's own start";
    }
}

TEST_F(ShippedCampaign, NightMissionsAreDark) {
    Play(9);
    EXPECT_FALSE(RenderSettings::Current().fog);
    EXPECT_FLOAT_EQ(GameObject::Find("DayTime")->GetComponent<SetDayTime>()->light->intensity, 0.25f);
    // A day mission after the night one shows that the fog is missing because of mission 9, not in
    // every mission.
    Play(8);
    EXPECT_TRUE(RenderSettings::Current().fog);
}

}  // namespace
}  // namespace vantrel
