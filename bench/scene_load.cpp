// How long a scene takes to come up: the benchmark starts itself as a new process again and again, each
// child loads the scene as the game would and reports once its first frame is done. Prints the median of the
// runs per scene, timed from just before the spawn to that report.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchCommon.h"
#include "bench/BenchGame.h"
#include "platform/base/Log.h"

extern char** environ;

namespace vantrel {
namespace {

// The scenes timed, in order; a new scene is one more name here.
constexpr const char* Scenes[] = {"game"};

constexpr uint32_t Seed = 12345;

// The child: the scene, one frame, one byte on the pipe; then the ordinary teardown, which is not timed.
int Child(const std::string& scene, const std::string& content, int report_fd) {
    Log::SetEcho(false);
    int rc = 1;
    {
        BenchGame game(content, Seed);
        if (game.LoadScene(scene)) {
            game.world().RunFrame();
            const char done = 1;
            rc = write(report_fd, &done, 1) == 1 ? 0 : 1;
        }
    }
    close(report_fd);
    return rc;
}

// Milliseconds from just before the spawn to the child's report; negative when the child failed.
double TimeOneRun(const std::string& self, const std::string& scene, const std::string& content) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    // Only the write end goes to the child.
    fcntl(fds[1], F_SETFD, 0);
    const std::string fd_text = std::to_string(fds[1]);
    std::vector<std::string> args{self, "--child", scene, "--report-fd", fd_text, "--content", content};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = -1;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return -1;
    }
    char done = 0;
    ssize_t got;
    do got = read(fds[0], &done, 1);
    while (got < 0 && errno == EINTR);
    const auto end = std::chrono::steady_clock::now();
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != 1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

std::string SelfPath(const char* argv0) {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return argv0;
    return std::string(buffer, size_t(n));
}

int Usage() {
    std::fprintf(stderr,
                 "usage: scene_load [--runs N] [--content DIR]\n"
                 "  defaults: --runs 7\n");
    return 2;
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
    using namespace vantrel;
    long runs = 7;
    long report_fd = -1;
    std::string content = BenchGame::DefaultContentRoot();
    std::string child_scene;
    const bool ok = BenchCommon::ReadOptions(argc, argv, [&](std::string_view name, const char* value) {
        if (name == "--runs") return BenchCommon::ParseInt(value, 1, 1000, runs);
        if (name == "--report-fd") return BenchCommon::ParseInt(value, 0, 1 << 20, report_fd);
        if (name == "--content") {
            content = value;
        } else if (name == "--child") {
            child_scene = value;
        } else {
            return false;
        }
        return true;
    });
    if (!ok) return Usage();
    if (!child_scene.empty()) return report_fd >= 0 ? Child(child_scene, content, int(report_fd)) : Usage();

    const std::string self = SelfPath(argv[0]);
    int rc = 0;
    for (const char* scene : Scenes) {
        std::vector<double> times;
        std::string all;
        for (long r = 0; r < runs; ++r) {
            const double ms = TimeOneRun(self, scene, content);
            if (ms < 0) {
                std::fprintf(stderr, "scene_load: scene %s failed to load (run %ld)\n", scene, r + 1);
                rc = 1;
                break;
            }
            times.push_back(ms);
            all += (all.empty() ? "" : " ") + std::to_string(int(ms + 0.5));
        }
        if (times.empty()) continue;
        std::sort(times.begin(), times.end());
        const size_t m = times.size() / 2;
        const double median = times.size() % 2 ? times[m] : 0.5 * (times[m - 1] + times[m]);
        std::printf("vantrel scene_load scene=%s ms=%.1f\n", scene, median);
        std::fflush(stdout);
        std::fprintf(stderr, "checks scene_load scene=%s runs=%zu ms: %s\n", scene, times.size(), all.c_str());
    }
    return rc;
}
