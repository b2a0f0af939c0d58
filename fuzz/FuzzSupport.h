#pragma once
// Shared set-up of the fuzz targets: the shipped content folder (so references to real templates, sprites and
// controllers resolve) and a quiet log, since every rejected input writes a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base/Log.h"
#include "platform/content/Content.h"
#include "platform/headless/World.h"

#ifndef VANTREL_SOURCE_DIR
#error "VANTREL_SOURCE_DIR must name the source tree"
#endif

namespace vantrel::fuzz {

inline void Quiet() {
    Log::SetEcho(false);
    Content::SetRoot(VANTREL_SOURCE_DIR "/content");
}

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// One headless world for every input of a run, made (quietly) on first use and never torn down: the fuzzer's
// process ends without unwinding it.
inline World& SharedWorld() {
    static World* world = [] {
        Quiet();
        return new World();
    }();
    return *world;
}

// A broken promise of the code under test: libFuzzer keeps the input that made it.
inline void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace vantrel::fuzz
