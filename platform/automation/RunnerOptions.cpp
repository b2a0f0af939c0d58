/*
 * Keeps the game's extra options in a list searched by exact name, and picks a run's start scene
 * from the options given.
 */
#include "platform/automation/RunnerOptions.h"

#include "platform/content/Content.h"

namespace vantrel {

void RunnerOptions::Add(std::string option, std::string help, Apply apply, std::string scene) {
    for (auto& o : options_)
        if (o.option == option) {
            // Replaced in place, so the option keeps its position in Help.
            o.help = std::move(help);
            o.apply = std::move(apply);
            o.scene = std::move(scene);
            return;
        }
    options_.push_back({std::move(option), std::move(help), std::move(apply), std::move(scene)});
}

// Null options, and scenes with no file in the content, are passed over, so a later option may
// decide.
std::string RunnerOptions::StartScene(const std::vector<std::pair<const RunnerOption*, std::string>>& given) {
    for (const auto& [option, value] : given)
        if (option && !option->scene.empty() && Content::Exists("scenes/" + option->scene + ".json"))
            return option->scene;
    return Content::StartScene();
}

// The pointer leads into options_, so an Add that grows the vector invalidates it.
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
