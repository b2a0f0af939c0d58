#pragma once
// The hosts' --mission N option, added by app/GameAutomation.cpp.
namespace vantrel {

class RunnerOptions;

void AddMissionOption(RunnerOptions& options);

}  // namespace vantrel
