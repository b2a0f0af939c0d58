#pragma once
// The script a host's command line names (--script): none, a file read and checked whole before the run, or
// standard input ("-"), played line by line in lockstep. The headless runner and the desktop game read and
// play it the same way through this.
#include <functional>
#include <string>

#include "platform/automation/Script.h"
#include "platform/automation/ScriptPlayer.h"

namespace vantrel {

class HostScript {
public:
    // Reads the file at `path` now; nothing to read for "" or "-". False with the reason in `error`
    // ("cannot read script PATH", "PATH: script line N: ...").
    bool Read(const std::string& path, std::string& error);

    bool given() const { return !path_.empty(); }
    bool from_stdin() const { return path_ == "-"; }
    // Whether there are commands to play (standard input may bring some), and whether they may ask for
    // dumps. Both are answered before Player takes the commands.
    bool HasCommands() const { return from_stdin() || !script_.commands.empty(); }
    bool MayDump() const;
    // "standard input" or the file's path, for error lines.
    std::string Label() const { return from_stdin() ? "standard input" : path_; }
    // The player of the file's commands (handed over once) or of standard input.
    ScriptPlayer Player(int fps, std::function<void()> dump);

private:
    std::string path_;
    Script script_;
};

}  // namespace vantrel
