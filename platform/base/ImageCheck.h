#pragma once
// Walks the structure of a PNG or JPEG file before any image library sees it. A damaged file can send a
// decoder into a loop that never ends (a chunk whose length runs past the data is enough), so every picture,
// downloaded or from the content, passes here first.
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

struct ImageCheck {
    // "PNG" or "JPG" once the signature matched, else null.
    const char* type = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    // Empty when the file is well formed and within the pixel limit.
    std::string error;
    bool ok() const { return error.empty(); }
};

// max_pixels bounds width * height (computed without overflow); a negative limit allows nothing.
ImageCheck CheckImage(std::string_view bytes, int64_t max_pixels);

}  // namespace vantrel
