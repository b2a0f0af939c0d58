#pragma once
// What the runner's script commands do in the game: axes, presses and drags on widgets by name, the back key.
// Each acts exactly as a finger or key would.
#include <optional>
#include <string>

#include "platform/automation/Script.h"

namespace vantrel {

class GameObject;

class RunnerControls {
public:
    // nullopt keeps the build settings' own development flag.
    static void Configure(std::optional<bool> development_build);
    // False (with the reason) when the command cannot run at all: an unknown widget, or one of the wrong kind.
    static bool Apply(const ScriptCommand& command, std::string& error);
    static bool QuitRequested();
    // An object by name or path ("Canvas/Jump"), active or not, in the loaded scenes.
    static GameObject* FindAny(const std::string& name_or_path);
};

}  // namespace vantrel
