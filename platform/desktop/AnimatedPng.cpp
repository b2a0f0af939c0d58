/*
 * Turns screen pictures into an animated PNG. A frame is flipped to top-down RGB, filtered and
 * deflated as it arrives, so only compressed streams pile up in memory. Finish wraps them in
 * chunks, the first frame as IDAT, which readers without animation show as a still, and the later
 * ones as fdAT, then writes the file in one go.
 */
#include "platform/desktop/AnimatedPng.h"

#include <GLES3/gl3.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

#include "platform/base/Log.h"

namespace vantrel {

namespace {
// PNG integers are big-endian: 0x01020304 goes out as 01 02 03 04.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void Chunk(std::vector<uint8_t>& file, const char type[4], const std::vector<uint8_t>& data) {
    Put32(file, uint32_t(data.size()));
    // Taken after the length, because the checksum covers the type and the data but not the
    // length.
    const size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    uLong crc = crc32(0L, file.data() + start, uInt(file.size() - start));
    Put32(file, uint32_t(crc));
}

// Paeth predictor of the PNG filters.
uint8_t Paeth(int a, int b, int c) {
    // With a = 10, b = 20, c = 15, p is 15 and c wins at distance 0. Ties go to a, then b; a
    // decoder breaks them the same way, so the order must stay.
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}
}  // namespace

bool AnimatedPng::AddFrameFromScreen(glm::ivec2 drawable) {
    if (drawable != size_ || size_.x <= 0 || size_.y <= 0) {
        Log::Error(Str("Recording: the picture is ", drawable.x, "x", drawable.y, ", not ", size_.x, "x", size_.y));
        return false;
    }
    const size_t row = size_t(size_.x) * 4;
    std::vector<uint8_t> pixels(row * size_t(size_.y));
    // No padding between rows, as the row size above assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size_.x, size_.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<uint8_t> rgb(size_t(size_.x) * 3 * size_t(size_.y));
    // GL's rows run bottom to top.
    for (int y = 0; y < size_.y; ++y) {
        // In a picture 1080 high, output row 0 comes from GL row 1079.
        const uint8_t* src = &pixels[size_t(size_.y - 1 - y) * row];
        uint8_t* dst = &rgb[size_t(y) * size_t(size_.x) * 3];
        for (int x = 0; x < size_.x; ++x) {
            dst[x * 3] = src[x * 4], dst[x * 3 + 1] = src[x * 4 + 1], dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    AddFrame(rgb);
    return true;
}

void AnimatedPng::AddFrame(const std::vector<uint8_t>& rgb) {
    const size_t stride = size_t(size_.x) * 3;
    if (rgb.size() != stride * size_t(size_.y)) return;
    // Paeth on every row: the rendered ground and sky are smooth, and it packs them best.
    std::vector<uint8_t> filtered;
    filtered.reserve((stride + 1) * size_t(size_.y));
    for (int y = 0; y < size_.y; ++y) {
        const uint8_t* cur = &rgb[size_t(y) * stride];
        const uint8_t* up = y > 0 ? cur - stride : nullptr;
        // Each row starts with its filter number, 4 for Paeth; hence the stride + 1 reserved
        // above.
        filtered.push_back(4);
        for (size_t i = 0; i < stride; ++i) {
            // Three bytes back is the same channel of the pixel to the left; neighbours outside
            // the picture count as 0.
            int a = i >= 3 ? cur[i - 3] : 0, b = up ? up[i] : 0, c = up && i >= 3 ? up[i - 3] : 0;
            // The difference wraps at 256: 5 - 10 is stored as 251, and 251 + 10 decodes to 5
            // again.
            filtered.push_back(uint8_t(cur[i] - Paeth(a, b, c)));
        }
    }
    uLongf bound = compressBound(uLong(filtered.size()));
    std::vector<uint8_t> packed(bound);
    // bound goes in as the buffer's capacity and comes back as the length used.
    if (compress2(packed.data(), &bound, filtered.data(), uLong(filtered.size()), 9) != Z_OK) {
        Log::Error("Recording: a frame does not compress");
        return;
    }
    packed.resize(bound);
    frames_.push_back(std::move(packed));
}

bool AnimatedPng::Finish(const std::string& path) const {
    if (frames_.empty()) {
        Log::Error(Str("Recording: no frames for ", path));
        return false;
    }
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> d;
    Put32(d, uint32_t(size_.x));
    Put32(d, uint32_t(size_.y));
    d.insert(d.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, adaptive filters, no interlace
    Chunk(file, "IHDR", d);
    d.clear();
    Put32(d, uint32_t(frames_.size()));
    Put32(d, 0);  // loops for ever
    Chunk(file, "acTL", d);
    // fcTL and fdAT share one counter and IDAT has no number: three frames give fcTL 0, fcTL 1,
    // fdAT 2, fcTL 3, fdAT 4.
    uint32_t sequence = 0;
    for (size_t i = 0; i < frames_.size(); ++i) {
        d.clear();
        Put32(d, sequence++);
        Put32(d, uint32_t(size_.x));
        Put32(d, uint32_t(size_.y));
        Put32(d, 0);
        Put32(d, 0);
        // The delay is a fraction of a second: 33 over 1000 is 33 ms.
        Put16(d, uint16_t(delay_ms_));
        Put16(d, 1000);
        d.push_back(0);  // leave the frame as it is
        d.push_back(0);  // replace, not blend
        Chunk(file, "fcTL", d);
        if (i == 0) {
            Chunk(file, "IDAT", frames_[i]);
        } else {
            d.clear();
            Put32(d, sequence++);
            d.insert(d.end(), frames_[i].begin(), frames_[i].end());
            Chunk(file, "fdAT", d);
        }
    }
    Chunk(file, "IEND", {});
    FILE* out = std::fopen(path.c_str(), "wb");
    bool ok = out && std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // Buffered bytes may only reach the disk in fclose, so its failure counts too.
    if (out) ok = std::fclose(out) == 0 && ok;
    if (ok)
        Log::Info(Str("Recording: saved ", frames_.size(), " frames of ", size_.x, "x", size_.y, " to ", path));
    else
        Log::Error(Str("Recording: cannot write ", path));
    return ok;
}

}  // namespace vantrel
