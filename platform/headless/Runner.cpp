#include "platform/headless/Runner.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/Log.h"
#include "platform/content/Content.h"
#include "platform/headless/World.h"
#include "platform/scene/Scene.h"

namespace vantrel {

namespace {
void Usage() {
    std::fprintf(stderr,
                 "usage: vantrel-headless [--content DIR] [--scene NAME] [--seconds S] [--fps N] [--seed N]\n"
                 "                        [--prefs PATH]\n");
}
}  // namespace

int RunHeadless(int argc, char** argv) {
    WorldOptions options;
    std::string scene = "demo";
    double seconds = 10;
    std::string prefs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vantrel-headless: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--content") options.content_root = value();
        else if (a == "--scene") scene = value();
        else if (a == "--seconds") seconds = std::atof(value());
        else if (a == "--fps") options.fps = std::atoi(value());
        else if (a == "--seed") options.seed = uint32_t(std::strtoul(value(), nullptr, 10));
        else if (a == "--prefs") prefs = value();
        else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "vantrel-headless: unknown option %s\n", a.c_str());
            Usage();
            return 2;
        }
    }
    World world(options);
    if (!world.LoadScene(scene)) return 1;
    world.RunSeconds(seconds);
    std::printf("{\"t\": %.3f, \"scene\": \"%s\", \"objects\": %zu}\n", seconds, scene.c_str(),
                world.engine().activeScene().ObjectCount());
    return 0;
}

}  // namespace vantrel
