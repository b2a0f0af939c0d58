#include "platform/automation/RunnerOptions.h"

#include <vector>

namespace vantrel {
namespace {
std::vector<RunnerOptions>& options() {
    static std::vector<RunnerOptions> o;
    return o;
}
}  // namespace

void RunnerOptions::Add(std::string option, std::string help, Apply apply) {
    for (auto& o : options())
        if (o.option == option) {
            o.help = std::move(help);
            o.apply = std::move(apply);
            return;
        }
    options().push_back({std::move(option), std::move(help), std::move(apply)});
}

const RunnerOptions* RunnerOptions::Find(const std::string& option) {
    for (auto& o : options())
        if (o.option == option) return &o;
    return nullptr;
}

std::string RunnerOptions::Help() {
    std::string text;
    for (auto& o : options()) text += "  " + o.option + " " + o.help + "\n";
    return text;
}

}  // namespace vantrel
