/*
 * Parses the mission list and description texts for the authoring commands, without touching the
 * scene document. The run helpers pick the first stretch of letters or digits out of loosely
 * written fields; ParseMissionLine applies them to a comma-separated line, while PlanDescriptions
 * pairs each text line with a task index. The string_view results point into the caller's text,
 * which must outlive them.
 */
#include "missions/authoring/MissionText.h"

#include <limits>
#include <unordered_map>

namespace vantrel {

namespace {
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

template <class Pred>
std::string_view FirstRun(std::string_view text, Pred pred) {
    size_t begin = 0;
    while (begin < text.size() && !pred(text[begin])) ++begin;
    size_t end = begin;
    while (end < text.size() && pred(text[end])) ++end;
    return text.substr(begin, end - begin);
}

std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}
}  // namespace

std::string_view FirstLetterRun(std::string_view text) { return FirstRun(text, IsLetter); }
std::string_view FirstDigitRun(std::string_view text) { return FirstRun(text, IsDigit); }

// The limit is checked after each digit, so v stays far below the long long range however long the
// run is. On failure value is left unchanged. A sign is not read: "-5" gives 5.
bool FirstDigitRunValue(std::string_view text, int& value) {
    std::string_view run = FirstDigitRun(text);
    if (run.empty()) return false;
    long long v = 0;
    for (char c : run) {
        v = v * 10 + (c - '0');
        if (v > std::numeric_limits<int>::max()) return false;
    }
    value = int(v);
    return true;
}

// A text with n line feeds gives n + 1 lines, so one that ends in a line feed has an empty last
// line, and an empty text gives one empty line. A carriage return stays part of its line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

bool IsBlankText(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

bool ParseTaskAction(std::string_view field, TaskAction& action) {
    std::string_view s = TrimSpaces(field);
    const auto& names = EnumNames<TaskAction>::names;
    for (size_t i = 0; i < names.size(); ++i)
        if (s == names[i]) {
            action = TaskAction(i);
            return true;
        }
    if (s.empty()) return false;
    // Only an all-digit field is read as an index; without this check "Kil3" would pass as 3.
    for (char c : s)
        if (!IsDigit(c)) return false;
    int value = 0;
    if (!FirstDigitRunValue(s, value) || value < 0 || size_t(value) >= names.size()) return false;
    action = TaskAction(value);
    return true;
}

std::string MissionLine::Caption() const {
    // Appended piece by piece: `"[" + std::string` trips a false -Wrestrict in GCC 12 at -O3.
    std::string caption = "[";
    caption += std::to_string(mission);
    caption += "] ";
    // The raw fields are used: "Kill,Wolf,2,14" as mission 3 gives "[3] Kill Wolf 2 14".
    for (size_t i = 0; i < 4; ++i) {
        if (i) caption += ' ';
        caption += fields[i];
    }
    return caption;
}

bool ParseMissionLine(std::string_view line, MissionLine& out, std::string& error) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t comma = line.find(',', start);
        parts.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (parts.size() < 4) {
        error = "expected four fields \"action, target key, count, point number\", found " +
                std::to_string(parts.size());
        return false;
    }
    for (int i = 0; i < 4; ++i) out.fields[i] = std::string(parts[size_t(i)]);
    if (!ParseTaskAction(parts[0], out.action)) {
        error = "unknown action '" + out.fields[0] + "' (Eat, Kill, Reach, Bring, Save, Bite or 0 to 5)";
        return false;
    }
    out.key = std::string(FirstLetterRun(parts[1]));
    // A count that has no digits or is too large becomes 0 and is not an error; TaskJson then
    // leaves out the target entry.
    if (!FirstDigitRunValue(parts[2], out.count)) out.count = 0;
    out.point_number = std::string(FirstDigitRun(parts[3]));
    return true;
}

std::vector<DescriptionLine> PlanDescriptions(std::string_view text) {
    std::vector<std::string_view> lines = SplitLines(text);
    std::vector<DescriptionLine> plan;
    plan.reserve(lines.size());
    std::unordered_map<std::string_view, int> first;
    for (size_t i = 0; i < lines.size(); ++i) {
        // emplace leaves an existing entry alone, so a repeated line gets the index of its first
        // occurrence.
        auto [it, fresh] = first.emplace(lines[i], int(i));
        (void)fresh;
        DescriptionLine d;
        d.line = int(i) + 1;
        d.index = it->second;
        d.text = lines[i];
        // The i > 0 test excludes a text that is empty altogether.
        d.final_empty = i + 1 == lines.size() && lines[i].empty() && i > 0;
        plan.push_back(d);
    }
    return plan;
}

}  // namespace vantrel
