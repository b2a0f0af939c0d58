#include "platform/system/ProcessUrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/base/Log.h"

extern char** environ;

namespace vantrel {

namespace {

bool Executable(const std::string& file) {
    struct stat st {};
    return stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0;
}

// Whether the program can be started: the file itself when the name has a slash, else the first match on PATH,
// as posix_spawnp searches. Checked before spawning because a C library may report a program it could not run
// only by the child's exit status 127 (POSIX allows it, and user-mode emulators do it), and a link that did not
// open must not be reported as opened.
bool Runnable(const std::string& program) {
    if (program.empty()) return false;
    if (program.find('/') != std::string::npos) return Executable(program);
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/bin:/usr/bin";
    for (;;) {
        size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        if (Executable((dir.empty() ? std::string(".") : std::string(dir)) + "/" + program)) return true;
        if (colon == std::string_view::npos) return false;
        dirs.remove_prefix(colon + 1);
    }
}

}  // namespace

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
    if (!Runnable(program_)) {
        Log::Warning(Str("OpenURL: could not start ", program_, ": ", std::strerror(ENOENT)));
        return false;
    }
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
