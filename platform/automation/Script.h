#pragma once
// A runner script: one command per line, checked whole before the run starts.
#include <string>
#include <vector>

namespace vantrel {

struct ScriptCommand {
    enum class Kind { Wait, Axis, Press, Down, Up, Slider, Key, Dump };
    Kind kind;
    std::string name;
    float value = 0;
    int line = 0;
};

struct Script {
    std::vector<ScriptCommand> commands;
    // Parses the text; on a bad line returns false with a message naming the line.
    static bool Parse(const std::string& text, Script& out, std::string& error);
    // Reads and parses a script file; the error says "cannot read script PATH" or "PATH: <the bad line>".
    static bool ReadFile(const std::string& path, Script& out, std::string& error);
};

}  // namespace vantrel
