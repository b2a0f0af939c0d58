#pragma once
// Writes a looping animated PNG from frames read back from the screen: each frame kept compressed in memory
// until Finish writes the file, since the frame count goes in its header. Used for the README's flight.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace vantrel {

class AnimatedPng {
public:
    // Frames of this size, each shown for delay_ms.
    AnimatedPng(glm::ivec2 size, int delay_ms) : size_(size), delay_ms_(delay_ms) {}

    // Reads the picture just drawn (the back buffer) as the next frame; false when it does not match.
    bool AddFrameFromScreen(glm::ivec2 drawable);
    // Top-to-bottom RGB rows, width * 3 bytes each.
    void AddFrame(const std::vector<uint8_t>& rgb);
    int frames() const { return int(frames_.size()); }
    // True once the file is written; false, with an error line, otherwise.
    bool Finish(const std::string& path) const;

private:
    glm::ivec2 size_;
    int delay_ms_;
    std::vector<std::vector<uint8_t>> frames_;  // zlib streams of filtered rows
};

}  // namespace vantrel
