#pragma once
// A sound: immutable 16-bit samples shared by every source that plays it, loaded by name from content/sound.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class AudioClip {
public:
    // A clip from samples already in memory (generated sounds, tests): interleaved, 1 or 2 channels. Null,
    // with an error line, when the description is unusable.
    static std::shared_ptr<const AudioClip> Create(std::string name, int channels, int frequency,
                                                   std::vector<int16_t> samples);
    // Decodes a WAV file; null, with an error line naming `label`, when the file is malformed or unsupported.
    static std::shared_ptr<const AudioClip> FromWav(std::string name, std::span<const unsigned char> bytes,
                                                    std::string_view label);
    // content/sound/NAME.wav, shared while anyone holds it. Null for a missing file (the caller reports it).
    static std::shared_ptr<const AudioClip> LoadAsset(std::string_view name);
    // Every .wav that a content folder's index names, keyed by file name without the extension. Unusable or
    // missing files are logged and left out.
    static std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> LoadAll(
        std::string_view folder);

    const std::string& name() const { return name_; }
    std::string AssetName() const { return name_; }
    // Seconds at normal pitch.
    float length() const { return float(double(frames()) / frequency_); }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    size_t frames() const { return samples_.size() / size_t(channels_); }
    const std::vector<int16_t>& samples() const { return samples_; }

private:
    AudioClip() = default;
    std::string name_;
    int channels_ = 1;
    int frequency_ = 1;
    std::vector<int16_t> samples_;
};

}  // namespace vantrel
