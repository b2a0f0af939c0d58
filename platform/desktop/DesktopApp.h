#pragma once
// The desktop game: opens the window, sound and save file, loads the first scene and runs the frame loop at
// the display's rate (the engine's fixed physics step inside), drawing each frame and pausing game time while
// the window is in the background.
#include "platform/automation/Automation.h"
#include "platform/automation/Script.h"
#include "platform/desktop/DesktopOptions.h"

namespace vantrel {

class DesktopApp {
public:
    // `script` is the parsed file of options.script; `automation` gives the dumps their sections.
    DesktopApp(DesktopOptions options, Script script, Automation& automation)
        : options_(std::move(options)), script_(std::move(script)), automation_(automation) {}
    // The process exit code: 0 after a normal quit, 1 when the game could not start or a screenshot could
    // not be written, 2 for a bad game option or dump file, 3 when a script command could not run.
    int Run();

private:
    DesktopOptions options_;
    Script script_;
    Automation& automation_;
};

// main() of the desktop executable; `automation` holds the game's dump sections and options.
int RunDesktop(int argc, char** argv, Automation& automation);

}  // namespace vantrel
