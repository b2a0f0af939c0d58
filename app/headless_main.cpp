// The headless runner: loads a scene and runs it as fast as the machine allows, driven by a script.
#include "app/GameAutomation.h"
#include "platform/headless/Runner.h"

int main(int argc, char** argv) {
    vantrel::Automation automation = vantrel::GameAutomation();
    return vantrel::RunHeadless(argc, argv, automation);
}
