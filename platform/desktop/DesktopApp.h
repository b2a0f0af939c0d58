#pragma once
// The desktop game's host: opens the window, sound and save file, loads the first scene and runs the frame
// loop at the display's rate (capped at 60 frames a second, the engine's fixed physics step inside), drawing
// each frame and pausing game time while the app is in the background.
//
// A host's life is Init, then Frame until it returns false, then Shutdown; events reach HandleEvent from
// Frame's poll (a phone's activity can hand them in the same way). The host owns the device's Services and
// the engine; what outlives the engine (the saved game, the sound device) goes after it.
#include <chrono>
#include <cstdio>
#include <memory>

#include <glm/vec2.hpp>

#include "platform/automation/Automation.h"
#include "platform/automation/HostScript.h"
#include "platform/desktop/DesktopOptions.h"
#include "platform/system/AppLifecycle.h"
#include "platform/time/FrameClock.h"

union SDL_Event;

namespace vantrel {

class AdOverlay;
class AnimatedPng;
class DesktopInput;
class DesktopRateDialog;
class DesktopWindow;
class Engine;
class GlRenderer;
class Services;
class StateDumper;

class DesktopApp {
public:
    // `script` has read the file of options.script; `automation` gives the dumps their sections.
    DesktopApp(DesktopOptions options, HostScript script, Automation& automation);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Init, frames until the run is over, Shutdown. The process exit code: 0 after a normal quit, 1 when the
    // game could not start or a screenshot could not be written, 2 for a bad game option or dump file, 3 when
    // a script command could not run.
    int Run();

    // SDL, the window and its renderer, the device's services, the engine and the first scene. False when the
    // game cannot start; exit_code() says why.
    bool Init();
    // One frame: the waiting events, the script's due commands, the engine's frame, the picture and the pause
    // until the next frame is due. False once the run is over.
    bool Frame();
    // A window, app or input event.
    void HandleEvent(const SDL_Event& e);
    // The last dump, then everything Init made, newest first. Safe to call more than once.
    void Shutdown();

    int exit_code() const { return exit_code_; }

    // The GL context was lost: every GPU object is made again in the current one. `forced` first replaces
    // the context by hand, as a phone does (the desktop's check of the rebuild).
    bool RebuildGl(bool forced);

private:
    using Clock = std::chrono::steady_clock;
    // The frame's script commands; false when the run must end.
    bool RunScript();
    void Draw(bool last_frame, bool shot_due, bool record_due);
    bool ShotDue() const;
    // Into or out of the background, as the app's and the window's state say.
    void UpdateBackground();
    // The --simulate events that are due, into the event queue.
    void PushSimulated();
    void Pace(Clock::time_point frame_start);

    DesktopOptions options_;
    HostScript script_;
    Automation& automation_;
    int exit_code_ = 0;
    bool sdl_ = false;

    // Made by Init in this order, and let go in the reverse one.
    std::unique_ptr<DesktopWindow> window_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<Services> services_;
    std::unique_ptr<Engine> engine_;
    DesktopRateDialog* rate_ = nullptr;  // owned by the services' rate prompt
    std::unique_ptr<AdOverlay> ad_overlay_;
    std::unique_ptr<DesktopInput> input_;
    FILE* dump_file_ = nullptr;
    std::unique_ptr<StateDumper> dumper_;
    std::unique_ptr<ScriptPlayer> player_;
    std::unique_ptr<AnimatedPng> recording_;

    bool script_running_ = false;
    int script_frames_ = 0;
    bool running_ = false;
    bool fixed_ = false;
    bool flat_out_ = false;
    bool focused_ = true, minimised_ = false;
    // The system sent the app to the background (a phone); the window's focus counts only on a real clock.
    bool app_background_ = false;
    AppLifecycle lifecycle_;
    FrameClock clock_;
    size_t next_simulated_ = 0;

    glm::ivec2 drawable_{0};
    float dt_ = 1.0f / 60.0f;
    float fps_ = 0;
    int frames_ = 0;
    int end_frame_ = 0, record_from_ = 0, record_to_ = 0;
    size_t next_shot_ = 0;
};

// main() of the desktop executable; `automation` holds the game's dump sections and options.
int RunDesktop(int argc, char** argv, Automation& automation);

}  // namespace vantrel
