#include "platform/system/ProcessUrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

#include "platform/base/Log.h"

extern char** environ;

namespace vantrel {

ProcessUrlOpener::~ProcessUrlOpener() {
    Reap();
}

void ProcessUrlOpener::Reap() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || r < 0;
    });
}

bool ProcessUrlOpener::Open(const std::string& url) {
    Reap();
    // posix_spawnp rather than fork and exec: the game has worker threads, and a forked child of a threaded
    // process may only make async-signal-safe calls before exec.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::string program = program_;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Log::Warning(Str("OpenURL: could not start ", program_, ": ", std::strerror(rc)));
        return false;
    }
    children_.push_back(pid);
    return true;
}

}  // namespace vantrel
