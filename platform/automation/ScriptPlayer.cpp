#include "platform/automation/ScriptPlayer.h"

#include <cmath>

#include "platform/automation/RunnerControls.h"

namespace vantrel {

ScriptPlayer::ScriptPlayer(Script script, int fps, std::function<void()> dump)
    : script_(std::move(script)), fps_(fps > 0 ? fps : 60), dump_(std::move(dump)) {}

int ScriptPlayer::FramesFor(double seconds, int fps) {
    return int(std::ceil(seconds * fps - 1e-9));
}

int ScriptPlayer::Advance(std::string& error) {
    while (next_ < script_.commands.size()) {
        if (RunnerControls::QuitRequested()) return 0;
        const ScriptCommand& c = script_.commands[next_++];
        if (c.kind == ScriptCommand::Kind::Wait) {
            if (int frames = FramesFor(c.value, fps_); frames > 0) return frames;
        } else if (c.kind == ScriptCommand::Kind::Dump) {
            if (dump_) dump_();
        } else if (std::string why; !RunnerControls::Apply(c, why)) {
            error = "line " + std::to_string(c.line) + ": " + why;
            return -1;
        }
    }
    return 0;
}

}  // namespace vantrel
