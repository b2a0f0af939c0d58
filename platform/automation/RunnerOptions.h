#pragma once
// Extra command-line options that the game adds to both hosts (e.g. --mission N), applied after the engine
// starts and before the scene loads. The host's Automation holds one set, filled from app/GameAutomation.cpp.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {

struct RunnerOption {
    // `apply` gets the option's value and returns false (with a message) when it is not acceptable.
    using Apply = std::function<bool(const std::string& value, std::string& error)>;
    std::string option;
    std::string help;
    Apply apply;
    // The scene a run with this option starts in when the command line names none (--mission N: the game
    // scene, as a mission chosen in the menu is); empty leaves the content's start scene.
    std::string scene;
};

class RunnerOptions {
public:
    using Apply = RunnerOption::Apply;
    // `help` follows the option's name in the usage text. Adding an option twice replaces it.
    void Add(std::string option, std::string help, Apply apply, std::string scene = {});
    const RunnerOption* Find(const std::string& option) const;
    // The first of the given options' scenes, or the content's start scene.
    static std::string StartScene(const std::vector<std::pair<const RunnerOption*, std::string>>& given);
    // One usage line per option.
    std::string Help() const;

private:
    std::vector<RunnerOption> options_;
};

}  // namespace vantrel
