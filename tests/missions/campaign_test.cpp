// The test campaign played in the shipped game scene: one mission of each action, from the stored list that
// vantrel-author built out of the campaign's texts.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "core/MainConroller.h"
#include "core/StaticData.h"
#include "creatures/BotController.h"
#include "creatures/NPCBehaviour.h"
#include "missions/SetObjActiveOnLevel.h"
#include "platform/base/Log.h"
#include "app/GameAutomation.h"
#include "platform/scene/GameObject.h"
#include "player/Food.h"
#include "player/PlayerController.h"
#include "tests/missions/CampaignFixture.h"

namespace vantrel {
namespace {

// Helpers for looking at a running mission from outside, through the automation dump, the text on
// the task box and the creature the task points at. They read the current state on each call, so a
// value kept from before an event does not follow it.
class Campaign : public CampaignFixture {
protected:
    static Json Dump() {
        Json dump;
        GameAutomation().dumps.WriteAll(dump);
        return dump;
    }
    static Json TaskDump() { return Dump()["task"]; }
    // Ten times the full health, so one hit is enough whatever the creature's current state of
    // health.
    static void Kill(NPCBehaviour& npc) { npc.TakeDamage(npc.max_hp * 10); }
    std::string Progress() { return Missions().task_box->progress->text; }
    // Null when the task has no point, and also when its point is a plain place without a creature
    // on it.
    NPCBehaviour* Target() {
        Transform* point = Missions().Current_task().point.get();
        return point ? point->GetComponent<NPCBehaviour>() : nullptr;
    }
};

TEST_F(Campaign, TheToolBuiltTheStoredListFromTheTexts) {
    Play(0);
    const std::vector<Task>& tasks = Missions().tasks;
    ASSERT_EQ(tasks.size(), 7u);
    struct Expect {
        TaskAction action;
        const char* key;
        int count;
        const char* point;
        int reward;
    };
    // The index is the mission level. A null key means the task must store no pairs, as for
    // survival and Reach, and a null point means it must have none.
    const Expect expected[] = {{TaskAction::Kill, nullptr, 0, nullptr, 0},      {TaskAction::Kill, "Wolf", 2, "Point 1", 100},
                               {TaskAction::Reach, nullptr, 0, "Point 2", 200},  {TaskAction::Eat, "Apple", 2, "Point 3", 300},
                               {TaskAction::Bring, "Horse", 1, "Point 4", 400},  {TaskAction::Save, "Wolf", 1, "Point 5", 500},
                               {TaskAction::Bite, "Boar", 3, "Point 6", 550}};
    for (size_t i = 0; i < tasks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tasks[i].action_req, expected[i].action);
        EXPECT_EQ(tasks[i].reward, expected[i].reward);
        if (expected[i].key) {
            ASSERT_EQ(tasks[i].task_keys_values.size(), 1u);
            EXPECT_EQ(tasks[i].task_keys_values[0], TaskKeyValuePair(expected[i].key, expected[i].count));
        } else {
            EXPECT_TRUE(tasks[i].task_keys_values.empty());
        }
        if (expected[i].point) {
            ASSERT_TRUE(tasks[i].point);
            EXPECT_EQ(tasks[i].point->gameObject().name(), expected[i].point);
        } else {
            EXPECT_FALSE(tasks[i].point);
        }
    }
    EXPECT_EQ(tasks[0].description, "Survive as long as you can!");
    EXPECT_EQ(tasks[2].description, "Find the old well\\nIt is by the hill") << "the stored text keeps the two characters";
    EXPECT_EQ(tasks[3].radius, 6) << "the hand edit made after the commands";
}

TEST_F(Campaign, SurvivalPlaysAsBeforeWithOnlyItsContainerOn) {
    Play(0);
    Json task = TaskDump();
    EXPECT_EQ(task["level"], 0);
    EXPECT_EQ(task["description"], "Survive as long as you can!");
    EXPECT_EQ(task["progress"], "");
    EXPECT_EQ(task["zone"], nullptr);
    EXPECT_EQ(task["arrow"], false);
    EXPECT_EQ(Missions().task_box->task->text, "Survive as long as you can!");
    SetObjActiveOnLevel* switcher = Missions().SOAL.get();
    ASSERT_TRUE(switcher);
    ASSERT_EQ(switcher->setActiveObj.size(), 41u);
    // Index i belongs to mission level i, so at level 0 the first container is on and the other 40
    // are off.
    for (size_t i = 0; i < 41; ++i) EXPECT_EQ(switcher->setActiveObj[i]->activeSelf(), i == 0) << i;
    EXPECT_EQ(GameObject::Find("FoalHunter"), nullptr) << "mission 5's wolf stays off";
}

// Follows the target from one wolf to the next: a matching kill raises the count and moves the
// task's point to another living wolf until the count is reached.
TEST_F(Campaign, KillCountsMatchingKillsAndRetargets) {
    Play(1);
    EXPECT_EQ(Progress(), "Completed: 0/2");
    NPCBehaviour* first = Target();
    ASSERT_TRUE(first) << "the target is a wolf of the population";
    EXPECT_EQ(first->task_keys, std::vector<std::string>{"Wolf"});
    EXPECT_TRUE(first->dontDestroy);
    EXPECT_GT(Missions().Current_task().radius, 0) << "its interaction trigger's radius";
    EXPECT_EQ(TaskDump()["arrow"], true);

    // Spawn can give back null, and then this check is skipped.
    NPCBehaviour* horse = BotController::Instance->Spawn("Horse");
    if (horse) {
        Kill(*horse);
        EXPECT_EQ(Progress(), "Completed: 0/2") << "a kill of another kind changes nothing";
    }
    Kill(*first);
    EXPECT_EQ(Progress(), "Completed: 1/2");
    NPCBehaviour* second = Target();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(Missions().CompletedCount(), 0);
    // Read after the first kill, so the sum below holds only the second wolf's reward and the
    // mission's 100.
    int gold = StaticData::GoldCurrent;
    Kill(*second);
    EXPECT_EQ(Progress(), "Completed: 2/2");
    EXPECT_EQ(Missions().CompletedCount(), 1);
    EXPECT_EQ(StaticData::HigestLevel, 2);
    EXPECT_EQ(StaticData::GoldCurrent, gold + second->reward + 100) << "the kill's gold and the mission's";
    // The stored pair counts down what is still needed, from 2 to 0, while the progress text
    // counts up.
    EXPECT_EQ(TaskDump()["pairs"], Json::array({Json::array({"Wolf", 0})}));
}

TEST_F(Campaign, ReachOnMissionTwoHasATenUnitZoneAndCompletesOnEntry) {
    Play(2);
    Json task = TaskDump();
    EXPECT_EQ(task["action"], "Reach");
    EXPECT_EQ(task["description"], "Find the old well\nIt is by the hill") << "a line break in the play copy";
    EXPECT_EQ(task["progress"], "");
    ASSERT_TRUE(task["zone"].is_object());
    EXPECT_EQ(task["zone"]["radius"], 10);
    EXPECT_EQ(task["zone"]["centre"], Json::array({40, 0, 40}));
    EXPECT_EQ(task["arrow"], true);
    EXPECT_EQ(task["completed"], 0);
    // 4 units from the centre along x and 2 above it, about 4.5 in all, so well inside the radius
    // of 10.
    MovePlayer({36, 2, 40});
    EXPECT_EQ(TaskDump()["completed"], 1);
    EXPECT_TRUE(Missions().correct_zone);
    // The win screen holds the game; the follow routine runs on game time.
    MainConroller::Instance->Play(true);
    world->RunSeconds(1.1);
    EXPECT_EQ(TaskDump()["arrow"], false) << "the follow routine hides the arrow inside the zone";
}

TEST_F(Campaign, EatInAZoneCountsOnlyMatchingItemsEatenInsideIt) {
    Play(3);
    EXPECT_EQ(Missions().Current_task().point->gameObject().name(), "Point 3") << "mission 3 gets no automatic target";
    EXPECT_EQ(Progress(), "Completed: 0/2");
    // The frame after eating lets the removal take effect. Several items can share a name, so
    // finding another one under it is fine as long as it is not the one just eaten. That is how
    // QuestApple can be eaten twice below.
    auto eat = [this](const char* name) {
        GameObject* item = GameObject::Find(name);
        ASSERT_TRUE(item) << name;
        item->GetComponent<Food>()->Eated();
        world->RunFrames(1);
        EXPECT_TRUE(!GameObject::Find(name) || GameObject::Find(name) != item) << name << " is removed";
    };
    // The player has not yet moved into the zone, so even a matching item does not count.
    eat("FarApple");
    EXPECT_EQ(Progress(), "Completed: 0/2") << "eaten outside the zone";
    MovePlayer({-20, 2, 20});
    EXPECT_TRUE(Missions().correct_zone);
    eat("Pear");
    EXPECT_EQ(Progress(), "Completed: 0/2") << "a pear is no apple";
    eat("QuestApple");
    EXPECT_EQ(Progress(), "Completed: 1/2");
    eat("QuestApple");
    EXPECT_EQ(Progress(), "Completed: 2/2");
    EXPECT_EQ(Missions().CompletedCount(), 1);
}

TEST_F(Campaign, BringCompletesOnEveryEntryButPaysOnce) {
    Play(4);
    Json task = TaskDump();
    EXPECT_EQ(task["zone"]["radius"], 20);
    EXPECT_EQ(task["progress"], "");
    // Read before the first entry. The second one raises the completed count to 2, but the total
    // gain must still be the single reward of 400.
    int gold = StaticData::GoldCurrent;
    MovePlayer({30, 2, -15});
    EXPECT_EQ(TaskDump()["completed"], 1);
    // The win screen holds the game, and with it the physics that sees the entries.
    MainConroller::Instance->Play(true);
    // Leaves the zone, so that coming back counts as a new entry.
    MovePlayer({0, 2, 0});
    MovePlayer({30, 2, -15});
    EXPECT_EQ(TaskDump()["completed"], 2);
    EXPECT_EQ(StaticData::GoldCurrent, gold + 400);
}

TEST_F(Campaign, ATimedMissionCountsDownOnTheHudAndCompletesWhenTimeIsUp) {
    Play(4);
    Json dump = Dump();
    EXPECT_EQ(dump["timer"]["visible"], true);
    EXPECT_EQ(dump["timer"]["seconds_left"], 20);
    // 14.5 of the 20 seconds are left, and the display shows 15. The further 15 seconds below
    // bring the total to 20.5, past the end, and the mission completes without the player going to
    // its zone.
    world->RunSeconds(5.5);
    EXPECT_EQ(Dump()["timer"]["text"], "15");
    EXPECT_EQ(Missions().CompletedCount(), 0);
    world->RunSeconds(15);
    EXPECT_EQ(Missions().CompletedCount(), 1);
    EXPECT_EQ(Dump()["timer"]["text"], "0");

    // A second mission in the same test, to see that the timer from the first does not carry over.
    Play(3);
    EXPECT_EQ(Dump()["timer"], Json({{"visible", false}, {"seconds_left", nullptr}})) << "no timer serves mission 3";
    EXPECT_EQ(GameObject::Find("TimerText"), nullptr);
}

TEST_F(Campaign, TheRadarShowsTheAnimalsAroundThePlayer) {
    Play(1);
    world->RunSeconds(8);
    Json radar = Dump()["radar"];
    ASSERT_TRUE(radar.is_object());
    ASSERT_FALSE(radar["dots"].empty()) << "the target wolf at least";
    for (const Json& dot : radar["dots"]) {
        EXPECT_TRUE(dot["colour"] == "green" || dot["colour"] == "red" || dot["colour"] == "yellow") << dot;
        // The pair is the offset from the player along x and z. The limit applies to the squared
        // distance, so 4950 is a little over 70 units, and the extra 1 leaves room for rounding.
        float dx = dot["position"][0], dz = dot["position"][1];
        EXPECT_LT(dx * dx + dz * dz, 4950 + 1) << "only animals in range are shown";
    }
}

// The target is the wolf hunting the foal, not the foal. Killing the foal leaves the count alone,
// and the wolf's death completes the mission.
TEST_F(Campaign, SaveTargetsTheMissionsWolfAndCountsItsDeath) {
    Play(5);
    NPCBehaviour* hunter = Target();
    ASSERT_TRUE(hunter);
    EXPECT_EQ(hunter->gameObject().name(), "FoalHunter");
    EXPECT_EQ(Missions().Current_task().radius, 5);
    ASSERT_TRUE(GameObject::Find("Foal"));
    Kill(*GameObject::Find("Foal")->GetComponent<NPCBehaviour>());
    EXPECT_EQ(Progress(), "Completed: 0/1") << "the foal carries no wolf key";
    Kill(*hunter);
    EXPECT_EQ(Progress(), "Completed: 1/1");
    EXPECT_EQ(Missions().CompletedCount(), 1);
}

// With a bite task, damage to a matching creature is counted and not taken from its health, so one
// boar can serve for all the bites.
TEST_F(Campaign, BitesOnTheTargetCountWithoutHurtingIt) {
    Play(6);
    NPCBehaviour* boar = Target();
    ASSERT_TRUE(boar) << "a boar is spawned for the bite";
    int hp = boar->hp;
    for (int i = 1; i <= 3; ++i) {
        boar->TakeDamage(10);
        EXPECT_EQ(boar->hp, hp);
        EXPECT_EQ(Progress(), "Completed: " + std::to_string(i) + "/3");
    }
    EXPECT_EQ(Missions().CompletedCount(), 1);
    // The count does not stop at the goal, so a fourth bite shows as 4/3.
    boar->TakeDamage(10);
    EXPECT_EQ(boar->hp, hp) << "a bite task keeps counting bites";
    EXPECT_EQ(Progress(), "Completed: 4/3");
    if (NPCBehaviour* wolf = BotController::Instance->Spawn("Wolf")) {
        // The wolf does not match the task's "Boar" key, so its health drops by exactly the 10
        // dealt.
        int wolf_hp = wolf->hp;
        wolf->TakeDamage(10);
        EXPECT_EQ(wolf->hp, wolf_hp - 10) << "other kinds take damage as ever";
    }
}

// The stored list has tasks 0 to 6, so level 9 has no entry. The game falls back to task 0 and
// reports level 0 in the dump.
TEST_F(Campaign, AMissionPastTheStoredListPlaysSurvivalWithAnError) {
    // Capturing starts before Play, because the error is logged while the mission is being set up.
    // Exactly one line is expected, so a repeated message would fail too.
    Log::Capture cap(LogLevel::Error);
    Play(9);
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_NE(cap.lines()[0].text.find("mission 9 is not among them"), std::string::npos) << cap.lines()[0].text;
    Json task = TaskDump();
    EXPECT_EQ(task["level"], 0);
    EXPECT_EQ(task["description"], "Survive as long as you can!");
}

}  // namespace
}  // namespace vantrel
