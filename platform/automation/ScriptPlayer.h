#pragma once
// Plays a runner script against the running game: the commands up to the next wait run at once, then the host
// runs that wait's frames before asking again. The headless runner and the desktop game both play scripts so.
#include <cstddef>
#include <functional>
#include <string>

#include "platform/automation/Script.h"

namespace vantrel {

class ScriptPlayer {
public:
    // `dump` answers the script's "dump" command; without one the command does nothing.
    ScriptPlayer(Script script, int fps, std::function<void()> dump = {});

    // Runs the commands that are due and returns how many frames to run before the next call: 0 once the
    // script is over or the game asked to quit, -1 when a command cannot run (`error` names its line).
    int Advance(std::string& error);
    bool finished() const { return next_ >= script_.commands.size(); }

    // Whole frames covering at least this much time at this frame rate.
    static int FramesFor(double seconds, int fps);

private:
    Script script_;
    int fps_;
    std::function<void()> dump_;
    size_t next_ = 0;
};

}  // namespace vantrel
