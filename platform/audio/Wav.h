#pragma once
// Reads RIFF/WAVE sound files held in memory into interleaved 16-bit samples, refusing anything malformed.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vantrel {

struct WavData {
    int channels = 0;
    int sample_rate = 0;
    // Interleaved frames: left, right, left, right... for stereo.
    std::vector<int16_t> samples;
};

class Wav {
public:
    // PCM 8 or 16 bit, or 32-bit float, mono or stereo (also in the extensible header form). A file that is
    // anything else, or whose chunks run past its end, yields nothing and a reason in `error`; no byte
    // outside `bytes` is ever read.
    static std::optional<WavData> Parse(std::span<const unsigned char> bytes, std::string& error);
};

}  // namespace vantrel
