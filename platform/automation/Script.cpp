/*
 * Turns script text into a list of ScriptCommands without running them. ReadFile loads the file
 * and hands its text to Parse, which cuts the comment from each line, splits the rest into words
 * and checks the word count and number before appending a command. Parsing stops at the first bad
 * line; its message carries the line number, and ReadFile puts the path in front.
 */
#include "platform/automation/Script.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace vantrel {

namespace {
// The whole word has to be a number: "1.5s" stops strtof at the "s" and fails. Infinities and NaN,
// which strtof accepts, are refused too.
bool ParseNumber(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}
}  // namespace

bool Script::ReadFile(const std::string& path, Script& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read script " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (std::string problem; !Parse(text.str(), out, problem)) {
        error = path + ": " + problem;
        return false;
    }
    return true;
}

bool Script::Parse(const std::string& text, Script& out, std::string& error) {
    // On failure `out` holds the commands before the bad line, so the result has to be checked
    // before using it.
    out.commands.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A '#' starts a comment even inside a word, so a name cannot contain one.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        // Blank and comment-only lines add no command but are already counted, so reported numbers
        // match the text.
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "script line " + std::to_string(number) + ": " + why;
            return false;
        };
        // The Dump kind is a placeholder; each accepted verb sets its own.
        ScriptCommand c{ScriptCommand::Kind::Dump, "", 0, number};
        const std::string& verb = w[0];
        if (verb == "wait") {
            if (w.size() != 2 || !ParseNumber(w[1], c.value) || c.value < 0) return fail("usage: wait SECONDS");
            c.kind = ScriptCommand::Kind::Wait;
        } else if (verb == "axis" || verb == "slider") {
            if (w.size() != 3 || !ParseNumber(w[2], c.value))
                return fail("usage: " + verb + " NAME VALUE");
            c.kind = verb == "axis" ? ScriptCommand::Kind::Axis : ScriptCommand::Kind::Slider;
            c.name = w[1];
        } else if (verb == "press" || verb == "down" || verb == "up") {
            if (w.size() != 2) return fail("usage: " + verb + " NAME");
            c.kind = verb == "press" ? ScriptCommand::Kind::Press
                     : verb == "down" ? ScriptCommand::Kind::Down
                                      : ScriptCommand::Kind::Up;
            c.name = w[1];
        } else if (verb == "key") {
            if (w.size() != 2 || w[1] != "back") return fail("usage: key back");
            c.kind = ScriptCommand::Kind::Key;
            c.name = w[1];
        } else if (verb == "dump") {
            if (w.size() != 1) return fail("usage: dump");
            c.kind = ScriptCommand::Kind::Dump;
        } else {
            return fail("unknown command '" + verb + "'");
        }
        out.commands.push_back(c);
    }
    return true;
}

}  // namespace vantrel
