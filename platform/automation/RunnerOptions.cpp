#include "platform/automation/RunnerOptions.h"

namespace vantrel {

void RunnerOptions::Add(std::string option, std::string help, Apply apply) {
    for (auto& o : options_)
        if (o.option == option) {
            o.help = std::move(help);
            o.apply = std::move(apply);
            return;
        }
    options_.push_back({std::move(option), std::move(help), std::move(apply)});
}

const RunnerOption* RunnerOptions::Find(const std::string& option) const {
    for (auto& o : options_)
        if (o.option == option) return &o;
    return nullptr;
}

std::string RunnerOptions::Help() const {
    std::string text;
    for (auto& o : options_) text += "  " + o.option + " " + o.help + "\n";
    return text;
}

}  // namespace vantrel
