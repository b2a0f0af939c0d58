// Fault drills for tools/kill_test.sh and tools/net_faults.sh; never part of the game.
//   vantrel-faults save-loop PATH      saves generation after generation into the store at PATH, printing
//                                      "saved N" once save N is on disk, until killed
//   vantrel-faults net BASE SECONDS    runs the game scene's frames while fetching every fault route of the
//                                      server at BASE over and over; prints each route's outcomes and the
//                                      slowest frame
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Log.h"
#include "platform/headless/World.h"
#include "platform/net/Http.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/system/Services.h"

using namespace vantrel;
using Clock = std::chrono::steady_clock;

namespace {

// Every key of one save holds the same generation, so a save that is only partly there shows as a mix.
constexpr int kKeys = 24;

// Returns only when the store cannot be opened or a save fails; otherwise it runs until the
// process is killed.
int SaveLoop(const std::string& path) {
    Log::SetEcho(false);
    if (!PlayerPrefs::Open(path)) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    // Numbering goes on from the stored generation, so a restart after a kill continues the
    // sequence instead of repeating it.
    for (int generation = PlayerPrefs::GetInt("generation") + 1;; ++generation) {
        PlayerPrefs::SetInt("generation", generation);
        for (int k = 0; k < kKeys; ++k) PlayerPrefs::SetInt("k" + std::to_string(k), generation);
        // The text carries the generation as well, so the string value can be compared with the
        // integer keys.
        PlayerPrefs::SetString("note", "generation " + std::to_string(generation) + std::string(200, '.'));
        if (!PlayerPrefs::Save()) {
            std::fprintf(stderr, "save %d failed\n", generation);
            return 1;
        }
        // Printed after Save has reported success, so the last number seen is a generation the
        // store must still hold or have passed.
        std::printf("saved %d\n", generation);
        // Output to a pipe is buffered in blocks; without the flush a kill would lose lines for
        // saves already made.
        std::fflush(stdout);
    }
}

// One path on the server with its running tally. It holds at most one request at a time, and
// failures are counted by their error text.
struct Route {
    Route(const char* p, bool i) : path(p), image(i) {}
    const char* path;
    bool image;
    std::shared_ptr<HttpRequest> request;
    int done = 0, ok = 0;
    std::map<std::string, int> errors;
};

int Net(const std::string& base, double seconds) {
    Log::SetEcho(false);
    // Declared before the world, so it is destroyed after it.
    Services services;
    World world;
    if (!world.LoadScene("game")) {
        std::fprintf(stderr, "cannot load the game scene\n");
        return 1;
    }
    std::vector<Route> routes = {
        {"/ok.txt", false},          {"/ok.png", true},           {"/hang", false},
        {"/hang.png", true},         {"/drip", false},            {"/drip.png", true},
        {"/huge", false},            {"/huge-announced", false},  {"/huge.png", true},
        {"/garbage", false},         {"/garbage.png", true},      {"/bad-status", false},
        {"/reset", false},           {"/bad-trns.png", true},     {"/bad-text.png", true},
        {"/bad-gama.png", true},     {"/bad.jpg", true},          {"/giant.png", true},
        {"/redirect-file", false},   {"/redirect-ftp", false},    {"/redirect-no-location", false},
        {"/redirect-loop", false},   {"/redirect-file.png", true},
    };
    // Time limits let a stalled request come to an end, after which its route can be fetched
    // again.
    HttpOptions options;
    options.connect_timeout_ms = 4000;
    options.timeout_ms = 8000;

    std::vector<double> frames;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    const auto frame_budget = std::chrono::microseconds(16'667);
    // The time is checked between frames, so the run ends after a whole frame, slightly past the
    // requested length.
    while (Clock::now() < end) {
        for (Route& r : routes) {
            // A finished request is counted and dropped, and the test below starts its successor
            // in the same pass, which keeps one request per route going. Those unfinished when the
            // run ends are not counted.
            if (r.request && r.request->done()) {
                ++r.done;
                // Errors are grouped by their first 90 characters, which also keeps the report's
                // rows short.
                if (r.request->ok()) ++r.ok;
                else ++r.errors[r.request->error().substr(0, 90)];
                r.request.reset();
            }
            if (!r.request)
                r.request = r.image ? Http::GetImage(base + r.path, options) : Http::GetText(base + r.path, options);
        }
        // Only RunFrame is timed; collecting and starting the requests above stays outside the
        // figure.
        const auto start = Clock::now();
        world.RunFrame();
        const auto spent = Clock::now() - start;
        frames.push_back(std::chrono::duration<double, std::milli>(spent).count());
        // Sleeps off the rest of a 60 Hz frame: after 5 ms of work about 11.7 ms remain. A frame
        // over budget is followed at once by the next, with no catching up.
        if (spent < frame_budget) std::this_thread::sleep_for(frame_budget - spent);
    }
    const auto shutdown_start = Clock::now();
    // Requests are still open at this point, so the measured time includes ending them.
    Http::Shutdown();
    const double shutdown_ms = std::chrono::duration<double, std::milli>(Clock::now() - shutdown_start).count();

    for (const Route& r : routes) {
        std::printf("%-24s %s  done %3d  ok %3d", r.path, r.image ? "image" : "text ", r.done, r.ok);
        for (const auto& [error, count] : r.errors) std::printf("  [%dx] %s", count, error.c_str());
        std::printf("\n");
    }
    // The first second starts the scene's objects; what the network costs shows after it.
    const size_t warm_up = std::min<size_t>(frames.size(), 60);
    std::vector<double> sorted(frames.begin() + std::ptrdiff_t(warm_up), frames.end());
    std::sort(sorted.begin(), sorted.end());
    double total = 0;
    for (double f : sorted) total += f;
    // Searches the unsorted list, because the frame's position is reported too, counted from the
    // start of the run with the warm-up included.
    const auto slowest = std::max_element(frames.begin() + std::ptrdiff_t(warm_up), frames.end());
    // With 600 frames, 540 remain after the warm-up and p99 is sorted entry 540 * 99 / 100 = 534.
    // A run of 60 frames or fewer leaves none, and the mean, p99 and slowest time print as 0.
    std::printf("frames %zu after the first %zu: mean %.3f ms  p99 %.3f ms  slowest %.3f ms (frame %td)  "
                "first frame %.1f ms  shutdown %.1f ms\n",
                sorted.size(), warm_up, sorted.empty() ? 0.0 : total / double(sorted.size()),
                sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)],
                sorted.empty() ? 0.0 : sorted.back(), slowest - frames.begin(), frames.empty() ? 0.0 : frames[0],
                shutdown_ms);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "save-loop" && argc == 3) return SaveLoop(argv[2]);
    if (mode == "net" && argc == 4) {
        char* rest = nullptr;
        const double seconds = std::strtod(argv[3], &rest);
        // The whole argument must be a number: "10s" leaves rest at "s" and is refused. An empty
        // argument parses as 0 and fails the range test, as NaN does, and the run must be shorter
        // than a day.
        if (*rest == '\0' && seconds > 0 && seconds < 86400) return Net(argv[2], seconds);
    }
    std::fprintf(stderr, "usage: vantrel-faults save-loop PATH | vantrel-faults net BASE_URL SECONDS\n");
    return 2;
}
