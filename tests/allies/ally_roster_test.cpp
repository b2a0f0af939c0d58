// The herd in the shipped game scene: who may join at which player level, breeding, and the saved herd
// written, read back and restored at the next start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "core/MainConroller.h"
#include "core/StaticData.h"
#include "platform/base/Log.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/system/Application.h"
#include "tests/allies/AlliesFixture.h"

namespace vantrel {
namespace {

class AllyRoster : public AlliesFixture {};

// Counts lines, not occurrences: && binds tighter than +=, so a line adds 1 when it is a warning
// containing `part`, else 0.
int Warnings(const Log::Capture& cap, const std::string& part) {
    int n = 0;
    for (const LogLine& line : cap.lines())
        n += line.level == LogLevel::Warning && line.text.find(part) != std::string::npos;
    return n;
}

TEST_F(AllyRoster, WildVantrelsWaitOnSoftGroundAtDistinctPlacesAndCannotBePushedAway) {
    // Opened before the start, so that the check at the end of the test also covers what loading
    // the scene logs.
    Log::Capture cap;
    StartGame();
    const glm::vec3 start = Player().position();
    ASSERT_GE(Roster().allies.size(), 6u);
    for (size_t i = 0; i < Roster().allies.size(); ++i) {
        Ally& a = Entry(i);
        SCOPED_TRACE(a.gameObject().name());
        EXPECT_FALSE(a.ally);
        EXPECT_STREQ(a.StateName(), "wild");
        EXPECT_TRUE(a.baby) << "every companion can have a baby";
        EXPECT_FALSE(a.nickname.empty());
        const glm::vec3 at = a.transform().position();
        EXPECT_GT(glm::distance(at, start), 15.0f);
        for (size_t j = 0; j < i; ++j)
            EXPECT_GT(glm::distance(at, Entry(j).transform().position()), 40.0f) << "too close to "
                                                                                 << Entry(j).gameObject().name();
        // The first thing under it is soft ground: not a rock, a roof or a tree.
        RaycastHit hit;
        // The ray runs from 30 units above the ally to 30 below it. Starting overhead is what lets
        // a roof or a tree crown show up as the first hit.
        ASSERT_TRUE(Physics::Raycast(at + glm::vec3(0, 30, 0), {0, -1, 0}, 60, hit, Ally::SolidGroundMask));
        EXPECT_EQ(hit.collider->gameObject().layer(), Ally::GroundLayer);
        EXPECT_NEAR(hit.point.y, at.y, 0.05f);
        EXPECT_TRUE(a.IsGrounded()) << "its ground volume touches the ground";
    }
    // A push moves it no further than the frame it came in.
    Ally& well = Entry(0);
    const glm::vec3 placed = well.transform().position();
    well.transform().SetPosition(placed + glm::vec3(3, 0, 1));
    world->RunFrame();
    // The comparison is exact: one frame has to put the ally back on the same coordinates, not
    // merely near them.
    EXPECT_EQ(well.transform().position(), placed);
    for (const LogLine& line : cap.lines())
        EXPECT_EQ(line.level, LogLevel::Info) << line.text;
}

// A wild vantrel met at a player level: the message or the button it gets.
struct Meeting {
    const char* what;
    SavedHerd herd;
    // Compared letter for letter with the HUD line, so the wording here and in the game have to
    // change together.
    std::string message;
    bool button;
};

TEST_F(AllyRoster, AWildVantrelIsOfferedOnlyWhileTheLevelLeavesACompanionPlace) {
    // The message names the next level that adds a place: 15 after the first, 35 after the third.
    // No saved list contains 0, because entry 0 is the one met and has to be wild.
    const Meeting cases[] = {
        {"level 4: no place yet", {4, "", 0, 0}, "You must be at lest level 5 to get a new ally", false},
        {"level 5, none yet", {5, "", 0, 0}, "", true},
        {"level 5, the one place taken", {5, "8", 1, 0}, "You must be at lest level 15 to get a new ally", false},
        {"level 30, three of three", {30, "6,7,8", 3, 0}, "You must be at lest level 35 to get a new ally", false},
        {"level 35, all four places taken: nothing to say", {35, "5,6,7,8", 4, 0}, "", false},
    };
    for (const Meeting& c : cases) {
        SCOPED_TRACE(c.what);
        Save(c.herd);
        // Every row gets a fresh start; otherwise the delay after one row's message could silence
        // the next row's.
        Restart();
        Meet(Entry(0));
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(AllyButton().activeSelf(), c.button);
        if (c.button) {
            EXPECT_EQ(AllyButtonSprite(), "ally");
        }
    }
}

TEST_F(AllyRoster, TheCapacityMessageIsShownOncePerDelay) {
    Save({4, "", 0, 0});
    Restart();
    Meet(Entry(0));
    EXPECT_EQ(Message(), "You must be at lest level 5 to get a new ally");
    // The message line goes after its own time; another vantrel within the 15 s says nothing.
    world->RunSeconds(6);
    // The line has to be blank before the second meeting, or the old text could not be told from a
    // new message.
    ASSERT_EQ(Message(), "");
    Meet(Entry(1));
    EXPECT_EQ(Message(), "");
    // With the 6 seconds above this makes 16, just past the 15 second delay.
    world->RunSeconds(10);
    LeaveAll();
    Meet(Entry(1));
    EXPECT_EQ(Message(), "You must be at lest level 5 to get a new ally") << "after the delay it speaks again";
}

TEST_F(AllyRoster, TappingTheButtonTamesTheVantrelCountsItAndSavesTheHerd) {
    Save({5, "", 0, 0});
    Restart();
    // The result is dropped on purpose: this clears the sounds started so far, so the list read
    // after the tap holds only later ones.
    Started();
    Meet(Entry(3));
    ASSERT_TRUE(AllyButton().activeSelf());
    TapAllyButton();
    EXPECT_TRUE(Entry(3).ally);
    EXPECT_EQ(Entry(3).player.get(), &Player());
    EXPECT_FALSE(AllyButton().activeSelf());
    EXPECT_EQ(StaticData::ally_info.AllyCount(), 1);
    // Nothing saves between the tap and these reads, so taming itself has to write both the count
    // and the list.
    EXPECT_EQ(PlayerPrefs::GetInt("AllyCount"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("TamedAllies"), "3");
    const std::vector<std::string> sounds = Started();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "ally_tame"), sounds.end());

    // At level 15 a second one joins; the saved list stays in roster order.
    StaticData::PlayerLevel = 15;
    LeaveAll();
    Meet(Entry(1));
    TapAllyButton();
    // Entry 3 joined first and entry 1 second, yet 1 is listed first. The level was raised in
    // memory without a restart, so the second place comes from the current level.
    EXPECT_EQ(PlayerPrefs::GetString("TamedAllies"), "1,3");
    EXPECT_EQ(PlayerPrefs::GetInt("AllyCount"), 2);
    // Met again, a companion is offered for breeding: level 15 has one baby place.
    LeaveAll();
    Meet(Entry(3));
    EXPECT_TRUE(AllyButton().activeSelf());
    EXPECT_EQ(AllyButtonSprite(), "baby");
}

TEST_F(AllyRoster, ACompanionWithoutABabyOffersBreedingAndTheBabyJoinsTheHerd) {
    Save({9, "2", 1, 0});
    Restart();
    Meet(Entry(2));
    EXPECT_EQ(Message(), "You must be at lest level 10 to breed");
    EXPECT_FALSE(AllyButton().activeSelf());

    // Two of the three baby places at level 30 are taken, so the tap below fills the last one.
    Save({30, "2", 1, 2});
    Restart();
    Started();
    Ally& parent = Entry(2);
    ASSERT_TRUE(parent.ally);
    EXPECT_FALSE(parent.child_flag) << "the two saved babies came from the first two entries";
    EXPECT_EQ(Roster().Babies().size(), 2u);
    Meet(parent);
    EXPECT_EQ(Message(), "");
    ASSERT_TRUE(AllyButton().activeSelf()) << "three baby places at level 30";
    EXPECT_EQ(AllyButtonSprite(), "baby");
    // Taken before the tap, because the baby is placed relative to the player and the tap also
    // runs a frame.
    const glm::vec3 at = Player().position();
    TapAllyButton();
    EXPECT_TRUE(parent.child_flag);
    EXPECT_EQ(StaticData::ally_info.ChildCount(), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("ChildCount"), 3);
    EXPECT_EQ(PlayerPrefs::GetString("TamedAllies"), "2") << "babies are not listed";
    const std::vector<Ally*> babies = Roster().Babies();
    ASSERT_EQ(babies.size(), 3u);
    // The new baby is found by where it stands, not by its index in the list. Height is ignored,
    // and 1.5 units allow for movement during the frame of the tap.
    Ally* baby = nullptr;
    for (Ally* b : babies)
        if (glm::distance(glm::vec2(b->transform().position().x, b->transform().position().z),
                          glm::vec2(at.x + 5, at.z)) < 1.5f)
            baby = b;
    ASSERT_TRUE(baby) << "the new baby hatches 5 units to the world's right of the vantrel";
    EXPECT_EQ(baby->gameObject().name(), "Child");
    EXPECT_EQ(baby->nickname, parent.nickname + "'s chick");
    EXPECT_TRUE(baby->ally);
    EXPECT_TRUE(baby->child_flag);
    EXPECT_EQ(baby->transform().parent(), parent.transform().parent());
    EXPECT_NEAR(baby->transform().lossyScale().x, 0.75f, 1e-4f);
    const std::vector<std::string> sounds = Started();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "ally_baby"), sounds.end());

    // The parent has had its baby, and a baby never breeds: neither offers anything again.
    for (Ally* again : {&parent, baby}) {
        LeaveAll();
        // Longer than the 15 second message delay, so an empty line means there is nothing to say,
        // not that a message was held back.
        world->RunSeconds(16);
        Meet(*again);
        EXPECT_FALSE(AllyButton().activeSelf());
        EXPECT_EQ(Message(), "");
    }
    // A full brood: no place left and none to come.
    StaticData::ally_info.Init(1, 3);
    // With the flag cleared the parent could breed again, which leaves the full count of 3 as the
    // only thing in the way.
    Entry(2).child_flag = false;
    LeaveAll();
    Meet(Entry(2));
    EXPECT_FALSE(AllyButton().activeSelf());
    EXPECT_EQ(Message(), "");
}

TEST_F(AllyRoster, ThePressActsOnTheVantrelTheButtonWasOfferedFor) {
    // A companion that has had its baby is in reach when a wild vantrel comes by: the button offers the wild
    // one, and the press tames it rather than breeding again from the companion that entered first.
    Save({15, "2", 1, 1});
    Restart();
    Ally& companion = Entry(2);
    // Set by hand, because restoring takes the one saved baby from entry 0 and leaves entry 2 free
    // to breed.
    companion.child_flag = true;
    // It stays where it is put.
    companion.move_speed = 0;
    Ally& wild = Entry(4);
    const glm::vec3 at = wild.transform().position();
    // Moves the pair together, the companion 1.2 units ahead of the player. step(6) leaves the
    // player 6 and the companion 4.8 units short of the wild one; step(3) leaves them 3 and 1.8
    // short.
    auto step = [&](float from_wild) {
        Player().transform().SetPositionAndRotation(at + glm::vec3(0, 0.05f, -from_wild), glm::quat(1, 0, 0, 0));
        companion.transform().SetPosition(at + glm::vec3(0, 0.5f, 1.2f - from_wild));
        Physics::SyncTransforms();
        world->RunFrames(3);
    };
    // The order of the two steps is the point of the test: the companion has to be in reach before
    // the wild one arrives.
    step(6);
    ASSERT_EQ(Player().NearObjects().size(), 1u) << "the companion alone";
    step(3);
    ASSERT_EQ(Player().NearObjects().size(), 2u) << "then the wild one";
    ASSERT_TRUE(AllyButton().activeSelf());
    EXPECT_EQ(AllyButtonSprite(), "ally");
    const size_t babies = Roster().Babies().size();
    TapAllyButton();
    EXPECT_TRUE(wild.ally);
    EXPECT_EQ(Roster().Babies().size(), babies) << "no second baby from the companion";
    EXPECT_EQ(StaticData::ally_info.ChildCount(), 1);
    EXPECT_EQ(StaticData::ally_info.AllyCount(), 2);
}

// A saved "TamedAllies" read back at the start: the companions it names and the warnings it costs.
struct SavedList {
    const char* text;
    std::vector<int> tamed;
    int warnings;
};

TEST_F(AllyRoster, TheSavedListIsReadBackAndBadPiecesAreSkippedWithOneWarningEach) {
    // Pieces are split at commas and must be plain digits, though a leading zero passes. An empty
    // piece is bad, so "," costs two warnings, while an empty text has no pieces and costs none.
    // Repeats and indices beyond the roster also count: "4,99,4" keeps 4 and warns twice.
    const SavedList cases[] = {
        {"", {}, 0},
        {"0", {0}, 0},
        {"2,5", {2, 5}, 0},
        {"0,1,2,3,4", {0, 1, 2, 3, 4}, 0},
        {"5,2", {2, 5}, 0},
        {"01", {1}, 0},
        {"3,3", {3}, 1},
        {"1,x,2", {1, 2}, 1},
        {"1,,2", {1, 2}, 1},
        {"2,", {2}, 1},
        {",", {}, 2},
        {" 1", {}, 1},
        {"+1", {}, 1},
        {"-1", {}, 1},
        {"1.5", {}, 1},
        {"1;2", {}, 1},
        {"9", {}, 1},
        {"4,99,4", {4}, 2},
        {"99999999999", {}, 1},
        {"ab,cd,ef", {}, 3},
    };
    StartGame();
    // Nine entries make "9" the first index out of range and entry 8, tamed further down, the last
    // valid one.
    ASSERT_EQ(Roster().allies.size(), 9u) << "the cases assume the shipped roster's size";
    for (const SavedList& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        PlayerPrefs::SetString("TamedAllies", c.text);
        Log::Capture cap;
        // Only the number of results is compared here; the loop below checks which entries they
        // are.
        EXPECT_EQ(Roster().GetTamedAlliesID().size(), c.tamed.size());
        EXPECT_EQ(Warnings(cap, "\"TamedAllies\""), c.warnings);
    }
    // Through a whole start, and written back in the saved form by the next taming.
    for (const SavedList& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        Save({25, c.text, int(c.tamed.size()), 0});
        // Opened anew for each row and before the restart, so it holds the warnings of that one
        // restore.
        Log::Capture cap;
        Restart();
        // Restoring is not bound by the level: "0,1,2,3,4" comes back whole at level 25, where
        // offers stop at three companions.
        EXPECT_EQ(Tamed(), c.tamed);
        EXPECT_EQ(Warnings(cap, "\"TamedAllies\""), c.warnings);
        EXPECT_EQ(PlayerPrefs::GetString("TamedAllies"), c.text) << "restoring writes nothing";
        // Level 25 has room for a third companion but not a fourth, so fuller rows cannot tame
        // another.
        if (c.tamed.size() >= 3) continue;
        Meet(Entry(8));
        TapAllyButton();
        std::vector<int> expected = c.tamed;
        // 8 is above every index in the rows that get here, so appending it keeps the roster
        // order.
        expected.push_back(8);
        // Taming writes the list afresh, which drops the bad pieces: "1,x,2" becomes "1,2,8".
        EXPECT_EQ(PlayerPrefs::GetString("TamedAllies"), AllyController::Format(expected));
        Restart();
        EXPECT_EQ(Tamed(), expected);
    }
}

TEST_F(AllyRoster, RestoredCompanionsAndBabiesStandInRowsBehindThePlayerInSurvivalAndMissions) {
    for (int mission : {0, 3}) {
        SCOPED_TRACE(mission);
        Save({20, "2,5", 2, 1});
        Restart(mission);
        EXPECT_EQ(Tamed(), (std::vector<int>{2, 5}));
        EXPECT_TRUE(Entry(0).child_flag) << "the saved baby is made from the first entry, wild or not";
        EXPECT_FALSE(Entry(0).ally);
        const std::vector<Ally*> babies = Roster().Babies();
        ASSERT_EQ(babies.size(), 1u);
        // Where the roster set them down before the first frame, seen from the player.
        const glm::vec3 p = Player().position();
        const Transform& t = Player().transform();
        // Offsets are measured along the player's own axes, so they hold whichever way it faces.
        // Negative lateral is to its left and positive back is behind it: entry 2 belongs 30 left
        // and 25 behind, the baby 50 behind in the middle.
        auto lateral = [&](const Ally& a) { return glm::dot(a.transform().position() - p, t.right()); };
        auto back = [&](const Ally& a) { return -glm::dot(a.transform().position() - p, t.forward()); };
        // They start to follow at once, so only roughly where they were put.
        EXPECT_NEAR(lateral(Entry(2)), -30, 1.5f);
        EXPECT_NEAR(lateral(Entry(5)), -15, 1.5f);
        EXPECT_NEAR(back(Entry(2)), 25, 1.5f);
        EXPECT_NEAR(back(*babies[0]), 50, 1.5f);
        EXPECT_NEAR(lateral(*babies[0]), 0, 1.5f);
        EXPECT_EQ(StaticData::ally_info.AllyCount(), 2);
        EXPECT_EQ(StaticData::ally_info.ChildCount(), 1);
        EXPECT_EQ(Roster().CompanionNames(), (std::vector<std::string>{Entry(2).nickname, Entry(5).nickname}));
        EXPECT_EQ(Roster().BabyNames(), std::vector<std::string>{Entry(0).nickname + "'s chick"});
    }
}

TEST_F(AllyRoster, SavedCountsTheRosterCannotHoldAreBroughtDownWithALine) {
    // The list names two companions, but the counts claim 40 and 12. Both are cut to the roster's
    // size of nine, and nine babies are made, one for each entry.
    Save({35, "0,1", 40, 12});
    Log::Capture cap;
    Restart();
    EXPECT_EQ(StaticData::ally_info.AllyCount(), 9);
    EXPECT_EQ(StaticData::ally_info.ChildCount(), 9);
    EXPECT_EQ(Warnings(cap, "\"AllyCount\" = 40 is outside 0..9; using 9"), 1);
    EXPECT_EQ(Warnings(cap, "\"ChildCount\" = 12 is outside 0..9; using 9"), 1);
    EXPECT_EQ(Roster().Babies().size(), 9u);
    // The lowered count is written out here, by an explicit save, and then read back.
    StaticData::Save();
    EXPECT_EQ(PlayerPrefs::GetInt("AllyCount"), 9);
}

TEST_F(AllyRoster, TheDeveloperOperationsWriteTheStoreOnlyAndClearDataForgetsTheHerd) {
    Save({20, "1", 1, 0});
    Restart();
    AllyController::MaxAllies();
    EXPECT_EQ(PlayerPrefs::GetString("TamedAllies"), "0,1,2,3,4");
    EXPECT_EQ(PlayerPrefs::GetInt("AllyCount"), 5);
    EXPECT_EQ(PlayerPrefs::GetInt("ChildCount"), 3);
    // The store already says 5 while the running game still counts 1; the two agree again only
    // after the restart below.
    EXPECT_EQ(StaticData::ally_info.AllyCount(), 1) << "the counts in memory stay";
    EXPECT_EQ(Tamed(), std::vector<int>{1}) << "the list takes effect at the next start";
    Restart();
    EXPECT_EQ(Tamed(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Roster().Babies().size(), 3u);
    AllyController::ClearAllyData();
    EXPECT_EQ(PlayerPrefs::GetString("TamedAllies"), "");
    EXPECT_EQ(PlayerPrefs::GetInt("AllyCount"), 0);

    // The debug panel's ClearData starts over at level 1 with no herd.
    Application::OverrideDevelopmentBuild(true);
    Save({20, "1,4", 2, 1});
    Restart();
    GameObject* clear = GameObject::Find("ClearData");
    ASSERT_TRUE(clear);
    // The object found above only shows that the panel is there; the command itself goes to
    // "TestUI" as a message.
    GameObject::Find("TestUI")->SendMessage("ClearData");
    EXPECT_EQ(PlayerPrefs::GetString("TamedAllies"), "");
    EXPECT_EQ(PlayerPrefs::GetInt("AllyCount"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("ChildCount"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("PlayerLevel"), 1);
    // It leaves for the menu; the next game has no herd.
    world->RunFrames(2);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "menu");
    // StartGame and not Restart: the statics are kept, so the herd has to be gone from memory as
    // well as from the store.
    StartGame(0);
    ASSERT_TRUE(MainConroller::Instance);
    roster = MainConroller::Instance->ally_controller;
    EXPECT_TRUE(Tamed().empty());
    EXPECT_TRUE(Roster().Babies().empty());
}

}  // namespace
}  // namespace vantrel
