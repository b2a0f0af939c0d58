#pragma once
// How the tests start the game's programs: directly, or through the build's emulator when the build is a cross
// build (VANTREL_EMULATOR, set by CMake from CMAKE_CROSSCOMPILING_EMULATOR; empty on a native build).
#include <sstream>
#include <string>
#include <vector>

#ifndef VANTREL_EMULATOR
#define VANTREL_EMULATOR ""
#endif

namespace vantrel::test {

// The words to exec: the emulator's, then the program.
inline std::vector<std::string> ProgramArgv(const std::string& program) {
    std::vector<std::string> words;
    std::istringstream emulator(VANTREL_EMULATOR);
    for (std::string word; emulator >> word;) words.push_back(word);
    words.push_back(program);
    return words;
}

// The same words for std::system and popen, each in single quotes.
inline std::string ProgramCommand(const std::string& program) {
    std::string command;
    for (const std::string& word : ProgramArgv(program)) {
        if (!command.empty()) command += ' ';
        command += '\'';
        for (char c : word) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += '\'';
    }
    return command;
}

}  // namespace vantrel::test
