// The headless runner: loads a scene and runs it as fast as the machine allows, driven by a script.
#include "platform/headless/Runner.h"

int main(int argc, char** argv) { return vantrel::RunHeadless(argc, argv); }
