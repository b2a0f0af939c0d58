#pragma once
// Command line of vantrel-headless: options, the script and the JSON state dumps.
namespace vantrel {

int RunHeadless(int argc, char** argv);

}  // namespace vantrel
