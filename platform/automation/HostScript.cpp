/*
 * Turns a command line's script argument into a ScriptPlayer; Read has to come first, since the
 * other methods answer from the path and commands it stores.
 */
#include "platform/automation/HostScript.h"

#include <utility>

namespace vantrel {

bool HostScript::Read(const std::string& path, std::string& error) {
    path_ = path;
    // Without this, a second Read with "" or "-" would keep the earlier file's commands.
    script_ = {};
    if (!given() || from_stdin()) return true;
    return Script::ReadFile(path, script_, error);
}

bool HostScript::MayDump() const {
    if (from_stdin()) return true;
    for (const ScriptCommand& c : script_.commands)
        if (c.kind == ScriptCommand::Kind::Dump) return true;
    return false;
}

ScriptPlayer HostScript::Player(int fps, std::function<void()> dump) {
    if (from_stdin()) return ScriptPlayer(ScriptPlayer::StandardInput(), fps, std::move(dump));
    return ScriptPlayer(std::move(script_), fps, std::move(dump));
}

}  // namespace vantrel
