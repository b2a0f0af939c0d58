// The desktop game: a window with OpenGL ES 3.0, OpenAL sound and touch, mouse and keyboard controls.
#include "platform/desktop/DesktopApp.h"

int main(int argc, char** argv) {
    return vantrel::RunDesktop(argc, argv);
}
