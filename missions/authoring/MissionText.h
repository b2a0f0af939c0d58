#pragma once
// The two authoring texts of the campaign. The mission list holds one mission per non-empty line,
// "action, target key, count, point number"; the descriptions text holds one display text per task index.
// These readers never touch a scene: the authoring commands apply what they return.
#include <string>
#include <string_view>
#include <vector>

#include "missions/TaskAction.h"

namespace vantrel {

// The first run of ASCII letters (A-Z, a-z), or empty.
std::string_view FirstLetterRun(std::string_view text);
// The first run of ASCII digits, or empty.
std::string_view FirstDigitRun(std::string_view text);
// The first run of ASCII digits as a 32-bit int; false when there is none or it is too large.
bool FirstDigitRunValue(std::string_view text, int& value);

// Pieces of a text split on line feeds, empty ones kept (a text ending in a line feed ends in an empty piece).
std::vector<std::string_view> SplitLines(std::string_view text);
// True when the text holds nothing but spaces, tabs, carriage returns and line feeds.
bool IsBlankText(std::string_view text);

// An action name in exact case or its decimal number, with spaces and tabs around it ignored.
bool ParseTaskAction(std::string_view field, TaskAction& action);

// One mission of the mission list.
struct MissionLine {
    int line = 0;     // in the file, from 1
    int mission = 0;  // from 1, counting non-empty lines only
    std::string fields[4];  // as written
    TaskAction action = TaskAction::Eat;
    std::string key;
    int count = 0;
    std::string point_number;
    // "[{0}] {1} {2} {3} {4}": the working caption until the descriptions are parsed.
    std::string Caption() const;
};

// Reads one non-empty line; on failure says why in `error`.
bool ParseMissionLine(std::string_view line, MissionLine& out, std::string& error);

// Where each descriptions line goes: the index of the first line with the same text.
struct DescriptionLine {
    int line = 0;   // in the file, from 1
    int index = 0;  // the task it describes
    std::string_view text;
    // The empty piece after the text's final line feed.
    bool final_empty = false;
};
std::vector<DescriptionLine> PlanDescriptions(std::string_view text);

}  // namespace vantrel
