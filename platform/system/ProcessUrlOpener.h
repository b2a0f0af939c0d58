#pragma once
// Opens addresses by starting a program (xdg-open on a Linux desktop) with the address as its one argument:
// no shell ever sees the address, so nothing in it is interpreted.
#include <sys/types.h>
#include <string>
#include <vector>

#include "platform/system/UrlOpener.h"

namespace vantrel {

class ProcessUrlOpener : public UrlOpener {
public:
    explicit ProcessUrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    ~ProcessUrlOpener() override;
    ProcessUrlOpener(const ProcessUrlOpener&) = delete;
    ProcessUrlOpener& operator=(const ProcessUrlOpener&) = delete;

    // Starts the program without waiting for it; its exit is collected on a later call.
    bool Open(const std::string& url) override;

private:
    void Reap();
    std::string program_;
    std::vector<pid_t> children_;
};

}  // namespace vantrel
