// Any bytes into the sound reader: a result must be self-consistent, a refusal must say why.
#include <span>

#include "fuzz/FuzzSupport.h"
#include "platform/audio/Wav.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto wav = Wav::Parse(std::span<const unsigned char>(data, size), error);
    if (!wav) {
        fuzz::Require(!error.empty());
        return 0;
    }
    fuzz::Require(wav->channels == 1 || wav->channels == 2);
    fuzz::Require(wav->sample_rate > 0);
    fuzz::Require(wav->samples.size() % size_t(wav->channels) == 0);
    return 0;
}
