// The two authoring texts and the task record, as tables of lines and what they give; and a seeded random
// loop that feeds both readers arbitrary bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "missions/Task.h"
#include "missions/TaskController.h"
#include "missions/authoring/MissionText.h"

namespace vantrel {
namespace {

// The tests call the readers directly on strings, with no scene and no state carried from one test
// to the next. ParseMissionLine turns one line into a MissionLine or an error, PlanDescriptions
// gives each line of a text an index, and GetTaskActionInDescription picks an action from the
// words. The tables fix the exact results, and the random loop at the end checks only limits that
// must hold for whatever input comes.
TEST(MissionText, LinesOfTheMissionList) {
    struct Case {
        const char* line;
        bool ok;
        TaskAction action;
        // The first run of Latin letters in the field: "Foal2x" gives "Foal", "Лиса Fox" gives
        // "Fox" and "12" gives an empty key.
        const char* key;
        int count;
        const char* point;
        // The mission number, then the four fields as written with their blanks, joined by single
        // spaces; extra fields are left out. Null means the caption is not compared.
        const char* caption;
    };
    // The action is a name in exact case, with blanks around it allowed, or a number from 0 to 5.
    // Four fields are required, though they may be empty. An empty count, or one too large for an
    // int, gives 0, while 2147483647 still fits. Of the point only the digits are kept, as text,
    // so "p09" stays "09".
    const Case cases[] = {
        {"Kill, Wolf, 3, 12", true, TaskAction::Kill, "Wolf", 3, "12", "[1] Kill  Wolf  3  12"},
        {"  Eat ,,5,3", true, TaskAction::Eat, "", 5, "3", "[1]   Eat   5 3"},
        {"4,Foal2x,1,7,extra,fields", true, TaskAction::Save, "Foal", 1, "7", "[1] 4 Foal2x 1 7"},
        {"Bite,12,007,p09\r", true, TaskAction::Bite, "", 7, "09", "[1] Bite 12 007 p09\r"},
        {"Reach,Лиса Fox,,", true, TaskAction::Reach, "Fox", 0, "", "[1] Reach Лиса Fox  "},
        {"Bring,Horse,99999999999,1", true, TaskAction::Bring, "Horse", 0, "1", nullptr},
        {"Bring,Horse,2147483647,1", true, TaskAction::Bring, "Horse", 2147483647, "1", nullptr},
        {"\tKill\t,a,1,1", true, TaskAction::Kill, "a", 1, "1", nullptr},
        {"kill,Wolf,1,1", false},
        {"Kill,Wolf,1", false},
        {"6,Wolf,1,1", false},
        {"-1,Wolf,1,1", false},
        {"K ill,Wolf,1,1", false},
        {"\r", false},
        {"   ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        MissionLine m;
        m.mission = 1;
        std::string error;
        ASSERT_EQ(ParseMissionLine(c.line, m, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(m.action, c.action);
        EXPECT_EQ(m.key, c.key);
        EXPECT_EQ(m.count, c.count);
        EXPECT_EQ(m.point_number, c.point);
        if (c.caption) EXPECT_EQ(m.Caption(), c.caption);
    }
}

TEST(MissionText, DescriptionLinesGoToTheFirstIndexOfTheirText) {
    struct Case {
        const char* text;
        std::vector<int> indexes;
        // Set when the text ends in a line break, which adds an empty last line. A wholly empty
        // text also has one empty line, but it is not marked.
        bool final_empty;
    };
    // Indexes count from 0 and a repeated line takes the index of its first copy. Numbers are not
    // closed up: in a, b, a, c the last line gets 3, its own place, not 2.
    const Case cases[] = {
        {"a\nb\nc", {0, 1, 2}, false},
        {"a\nb\nc\n", {0, 1, 2, 3}, true},
        {"a\nb\na\nc", {0, 1, 0, 3}, false},
        {"a\n\nb\n\nc\n", {0, 1, 2, 1, 4, 1}, true},
        {"", {0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<DescriptionLine> plan = PlanDescriptions(c.text);
        ASSERT_EQ(plan.size(), c.indexes.size());
        for (size_t i = 0; i < plan.size(); ++i) {
            EXPECT_EQ(plan[i].index, c.indexes[i]) << i;
            EXPECT_EQ(plan[i].line, int(i) + 1);
        }
        EXPECT_EQ(plan.back().final_empty, c.final_empty);
    }
}

TEST(MissionText, ActionsOfDescriptionsByTheirRussianVerbs) {
    struct Case {
        const char* text;
        TaskAction action;
    };
    // Case matters, and a text with no known verb falls back to Eat. When both "Убей" and "Найди"
    // occur, Reach wins although its verb comes second, so place in the text does not decide.
    const Case cases[] = {
        {"Съешь три яблока", TaskAction::Eat},   {"Выпей воды", TaskAction::Eat},
        {"Найди колодец", TaskAction::Reach},    {"Убей волка", TaskAction::Kill},
        {"Спаси жеребёнка", TaskAction::Save},   {"Доведи лошадь", TaskAction::Bring},
        {"Ударь кабана", TaskAction::Bite},      {"Убей волка и Найди нору", TaskAction::Reach},
        {"убей волка", TaskAction::Eat},         {"Kill the wolf", TaskAction::Eat},
        {"", TaskAction::Eat},
    };
    for (const Case& c : cases) EXPECT_EQ(TaskController::GetTaskActionInDescription(c.text), c.action) << c.text;
    // The verbs themselves, byte for byte.
    EXPECT_EQ(TaskController::GetTaskActionInDescription("\xD0\xA3\xD0\xB4\xD0\xB0\xD1\x80\xD1\x8C"), TaskAction::Bite);
}

TEST(MissionText, TheTaskRecordCopiesAndSums) {
    // In the string itself this is a backslash followed by n, and then a lone backslash at the
    // end. Copy turns the pair into a real line break and leaves the lone one; the original keeps
    // its text.
    Task task("[1] two\\nlines\\", TaskAction::Kill, nullptr, nullptr);
    task.task_keys_values = {{"Wolf", 2}, {"Bear", 3}};
    task.reward = 300;
    task.radius = 4;
    task.shortDescription = "short";
    task.anywhere = task.DrinkWater = true;
    Task copy = task.Copy();
    EXPECT_EQ(copy.description, "[1] two\nlines\\");
    EXPECT_EQ(task.description, "[1] two\\nlines\\");
    EXPECT_EQ(copy.TotalReq(), 5);
    copy.task_keys_values[0].value = 0;
    EXPECT_EQ(task.task_keys_values[0].value, 2) << "the play copy has its own pairs";
    EXPECT_EQ(copy.reward, 300);
    EXPECT_EQ(copy.shortDescription, "short");
    EXPECT_TRUE(copy.anywhere && copy.DrinkWater);
    EXPECT_FALSE(copy.ZoneReq()) << "no point";
    EXPECT_EQ(Task().TotalReq(), 0);
    Task big;
    // The true sum, 4294967294, does not fit an int, so the total has to be held at the top and
    // not wrap round to a negative number.
    big.task_keys_values = {{"a", 2147483647}, {"b", 2147483647}};
    EXPECT_EQ(big.TotalReq(), 2147483647) << "a sum past the type stays at its top";
    Task survival = Task::Survival();
    EXPECT_EQ(survival.description, "[0] Survive!");
    EXPECT_EQ(survival.action_req, TaskAction::Kill);
    EXPECT_TRUE(survival.task_keys_values.empty());
}

// No input crashes either reader (run under the sanitizers in ./test). Longer runs: VANTREL_FUZZ_ROUNDS.
TEST(MissionText, RandomBytesNeverBreakTheReaders) {
    // The seed is fixed, so a failing round comes up again on the next run.
    std::mt19937 rng(20261225);
    const char* env = std::getenv("VANTREL_FUZZ_ROUNDS");
    int rounds = env ? std::atoi(env) : 20000;
    const std::string alphabet = "Kill,Eat,Reach,Bring,Save,Bite 0123456789\n\r\t\\n,,,Wolf\xD0\xA3\xFF\x80";
    for (int r = 0; r < rounds; ++r) {
        std::string text(size_t(rng() % 120), '\0');
        // One character in four is any byte at all and the rest come from the alphabet, so a good
        // share of lines look enough like real ones to get past the first checks.
        for (char& c : text) c = rng() % 4 == 0 ? char(rng() % 256) : alphabet[rng() % alphabet.size()];
        for (std::string_view line : SplitLines(text)) {
            MissionLine m;
            std::string error;
            if (ParseMissionLine(line, m, error)) {
                EXPECT_LE(int(m.action), 5);
                EXPECT_GE(m.count, 0);
                m.Caption();
            }
        }
        // The index counts from 0 and the line from 1, so this says that a line refers to itself
        // or to an earlier one.
        for (const DescriptionLine& d : PlanDescriptions(text)) EXPECT_LT(d.index, d.line);
        TaskController::GetTaskActionInDescription(text);
        ResolveLineBreaks(text);
    }
}

}  // namespace
}  // namespace vantrel
