#pragma once
// The desktop game: opens the window, sound and save file, loads the first scene and runs the frame loop at
// the display's rate (the engine's fixed physics step inside), drawing each frame and pausing game time while
// the window is in the background.
#include "platform/desktop/DesktopOptions.h"

namespace vantrel {

class DesktopApp {
public:
    explicit DesktopApp(DesktopOptions options) : options_(std::move(options)) {}
    // The process exit code: 0 after a normal quit, 1 when the game could not start.
    int Run();

private:
    DesktopOptions options_;
};

// main() of the desktop executable.
int RunDesktop(int argc, char** argv);

}  // namespace vantrel
