#pragma once
// The shipped game as the benchmarks run it: the real content folder, a fresh saved game in a temporary folder
// (removed afterwards) with the tutorial done, survival (mission level 0), a fixed seed and a development build,
// as the runner has it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/headless/World.h"

namespace vantrel {

class BenchGame {
public:
    BenchGame(const std::string& content_root, uint32_t seed);
    ~BenchGame();
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    // False when the scene could not be read.
    bool LoadScene(std::string_view name);
    World& world() { return *world_; }

    // The content folder of the source tree the benchmark was built from.
    static std::string DefaultContentRoot();

private:
    std::filesystem::path folder_;
    std::unique_ptr<World> world_;
};

}  // namespace vantrel
