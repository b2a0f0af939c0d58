#pragma once
// Plays a runner script against the running game: the commands up to the next wait run at once, then the host
// runs that wait's frames before asking again. The headless runner and the desktop game both play scripts so.
// A script can also arrive line by line (`--script -`, standard input): each line is read only when the game
// needs the next command, so an outside program can read a dump, decide and send the next commands in lockstep.
#include <cstddef>
#include <functional>
#include <string>

#include "platform/automation/Script.h"

namespace vantrel {

class ScriptPlayer {
public:
    // `dump` answers the script's "dump" command; without one the command does nothing.
    ScriptPlayer(Script script, int fps, std::function<void()> dump = {});
    // Reads the commands from `next_line` as they are needed; it returns false at the end of the input.
    using LineSource = std::function<bool(std::string& line)>;
    ScriptPlayer(LineSource next_line, int fps, std::function<void()> dump = {});
    // Standard input, a line at a time.
    static LineSource StandardInput();

    // Runs the commands that are due and returns how many frames to run before the next call: 0 once the
    // script is over or the game asked to quit, -1 when a command cannot run (`error` names its line).
    int Advance(std::string& error);
    bool finished() const { return !source_ && next_ >= script_.commands.size(); }
    // After -1 from Advance: whether the line was not a command at all (a read line that does not parse), as
    // opposed to a command that could not run.
    bool bad_line() const { return bad_line_; }

    // Whole frames covering at least this much time at this frame rate.
    static int FramesFor(double seconds, int fps);

private:
    Script script_;
    int fps_;
    std::function<void()> dump_;
    size_t next_ = 0;
    LineSource source_;
    int lines_read_ = 0;
    bool bad_line_ = false;
};

}  // namespace vantrel
