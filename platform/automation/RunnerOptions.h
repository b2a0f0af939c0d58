#pragma once
// Extra command-line options of the headless runner that the game adds (e.g. --mission N), applied after the
// engine starts and before the scene loads.
#include <functional>
#include <string>

namespace vantrel {

class RunnerOptions {
public:
    // `apply` gets the option's value and returns false (with a message) when it is not acceptable.
    using Apply = std::function<bool(const std::string& value, std::string& error)>;
    static void Add(std::string option, std::string help, Apply apply);
    static const RunnerOptions* Find(const std::string& option);
    static std::string Help();

    std::string option;
    std::string help;
    Apply apply;
};

}  // namespace vantrel
