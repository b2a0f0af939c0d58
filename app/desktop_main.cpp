// The desktop game: a window with OpenGL ES 3.0, OpenAL sound and touch, mouse and keyboard controls.
#include <SDL_main.h>  // on a phone, turns main into the SDL_main that SDL's activity calls

#include "app/GameAutomation.h"
#include "platform/desktop/DesktopApp.h"

int main(int argc, char** argv) {
    vantrel::Automation automation = vantrel::GameAutomation();
    return vantrel::RunDesktop(argc, argv, automation);
}
