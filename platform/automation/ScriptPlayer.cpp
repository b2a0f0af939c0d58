/*
 * Plays script commands in order and hands control back to the host at each wait. Commands come
 * from a Script given whole or, with a line source, from one-line Scripts that replace script_
 * whenever next_ reaches its end.
 */
#include "platform/automation/ScriptPlayer.h"

#include <cmath>
#include <iostream>

#include "platform/automation/RunnerControls.h"

namespace vantrel {

ScriptPlayer::ScriptPlayer(Script script, int fps, std::function<void()> dump)
    : script_(std::move(script)), fps_(fps > 0 ? fps : 60), dump_(std::move(dump)) {}

ScriptPlayer::ScriptPlayer(LineSource next_line, int fps, std::function<void()> dump)
    : fps_(fps > 0 ? fps : 60), dump_(std::move(dump)), source_(std::move(next_line)) {}

ScriptPlayer::LineSource ScriptPlayer::StandardInput() {
    return [](std::string& line) { return bool(std::getline(std::cin, line)); };
}

int ScriptPlayer::FramesFor(double seconds, int fps) {
    // Rounds up, so 0.51 seconds at 60 fps gives 31 frames; the 1e-9 absorbs a tiny rounding
    // excess over a whole number.
    return int(std::ceil(seconds * fps - 1e-9));
}

int ScriptPlayer::Advance(std::string& error) {
    for (;;) {
        if (RunnerControls::QuitRequested()) return 0;
        if (next_ >= script_.commands.size()) {
            if (!source_) return 0;
            // One line at a time, numbered as read, so a message names the line the sender wrote.
            std::string line;
            if (!source_(line)) {
                // Makes finished() true and stops later calls from reading again.
                source_ = nullptr;
                return 0;
            }
            ++lines_read_;
            Script one;
            if (std::string why; !Script::Parse(line, one, why)) {
                auto colon = why.find(": ");
                error = "line " + std::to_string(lines_read_) + ": " +
                        (colon == std::string::npos ? why : why.substr(colon + 2));
                bad_line_ = true;
                return -1;
            }
            for (ScriptCommand& c : one.commands) c.line = lines_read_;
            script_ = std::move(one);
            next_ = 0;
            continue;
        }
        const ScriptCommand& c = script_.commands[next_++];
        if (c.kind == ScriptCommand::Kind::Wait) {
            // A zero wait moves on to the next command, since returning 0 would mean the script is
            // over.
            if (int frames = FramesFor(c.value, fps_); frames > 0) return frames;
        } else if (c.kind == ScriptCommand::Kind::Dump) {
            if (dump_) dump_();
        } else if (std::string why; !RunnerControls::Apply(c, why)) {
            error = "line " + std::to_string(c.line) + ": " + why;
            return -1;
        }
    }
}

}  // namespace vantrel
