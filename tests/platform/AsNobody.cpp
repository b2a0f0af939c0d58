/*
 * Hands the paths over while still root, then forks. The child gives up root and exits with body's
 * result, and the parent turns the wait status into the return value.
 */
#include "tests/platform/AsNobody.h"

#include <sys/wait.h>
#include <unistd.h>

namespace vantrel {

int RunAsNobody(std::initializer_list<std::filesystem::path> paths, const std::function<int()>& body) {
    const uid_t nobody = 65534;
    if (geteuid() == 0)
        for (const std::filesystem::path& p : paths)
            if (chown(p.c_str(), nobody, nobody) != 0) return 9;
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        // The group goes first: once the user id is given up, the process may no longer change its
        // group.
        if (geteuid() == 0 && (setresgid(nobody, nobody, nobody) != 0 || setresuid(nobody, nobody, nobody) != 0))
            _exit(10);
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace vantrel
