#pragma once
// Command line of vantrel-headless: options, the script and the JSON state dumps.
namespace vantrel {

struct Automation;

// `automation` holds the dump sections and extra options of the game (app/GameAutomation.cpp).
int RunHeadless(int argc, char** argv, Automation& automation);

}  // namespace vantrel
