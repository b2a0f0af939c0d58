/*
 * Checks the structure of PNG or JPEG data and reads its dimensions without decoding pixels.
 * CheckImage picks the format from the leading bytes, lets WalkPng or WalkJpeg step through the
 * data, and applies the pixel limit last. The walkers return an empty string on success and a
 * reason otherwise. They fill in width and height on reaching the header, so a failed result can
 * still carry dimensions.
 */
#include "platform/base/ImageCheck.h"

#include "platform/base/Log.h"

#include <cstring>

namespace vantrel {
namespace {

// Most significant byte first: 0x01 0x2C gives 300. The caller makes sure the bytes are there, at
// most four of them.
uint32_t BigEndian(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

bool IsChunkType(const uint8_t* p) {
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = p[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}

std::string ChunkName(const uint8_t* p) {
    std::string name(reinterpret_cast<const char*>(p), 4);
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    return name;
}

// Every chunk lies inside the data, IHDR comes first with a sane header, IDAT is present, IEND closes it.
std::string WalkPng(const uint8_t* p, size_t n, ImageCheck& info) {
    // Starts after the eight-byte signature that CheckImage has matched, so `n - at` cannot wrap
    // below zero.
    size_t at = 8;
    bool first = true, seen_data = false;
    while (true) {
        if (n - at < 8) return first ? "no IHDR chunk" : "data ends before the IEND chunk";
        const uint32_t length = BigEndian(p + at, 4);
        const uint8_t* type = p + at + 4;
        if (!IsChunkType(type)) return Str("malformed chunk type at byte ", at);
        const std::string name = ChunkName(type);
        // The 12 bytes are the length, type and checksum fields around the data. Testing `n - at <
        // 12` first keeps the last subtraction from wrapping; with 20 bytes left, the longest
        // chunk that fits has 8 bytes of data.
        if (length > 0x7FFFFFFFu || n - at < 12 || length > n - at - 12)
            return Str("chunk ", name, " of ", length, " bytes runs past the end of the data");
        const uint8_t* data = type + 4;
        if (first) {
            if (name != "IHDR" || length != 13) return "the first chunk is not a 13-byte IHDR";
            info.width = BigEndian(data, 4);
            info.height = BigEndian(data + 4, 4);
            const uint8_t depth = data[8], colour = data[9];
            const bool depth_ok = (colour == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 ||
                                                   depth == 16)) ||
                                  (colour == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
                                  ((colour == 2 || colour == 4 || colour == 6) && (depth == 8 || depth == 16));
            if (!depth_ok) return Str("unsupported colour type ", int(colour), " with bit depth ", int(depth));
            if (data[10] != 0 || data[11] != 0 || data[12] > 1) return "unknown compression, filter or interlace";
            first = false;
        } else if (name == "IHDR") {
            return "a second IHDR chunk";
        } else if (name == "IDAT") {
            seen_data = true;
        } else if (name == "IEND") {
            // The walk ends here, so bytes after IEND are not looked at.
            return seen_data ? std::string() : "no IDAT chunk before IEND";
        }
        // Steps over the checksum without comparing it: the 13-byte IHDR at 8 leads to the next
        // chunk at 33.
        at += 12 + size_t(length);
    }
}

// Markers with no length field after them; reading one as a segment would take the following bytes
// for a length.
bool IsStandalone(uint8_t marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

// Segments lie inside the data, a frame header comes before the first scan, and EOI closes the file.
std::string WalkJpeg(const uint8_t* p, size_t n, ImageCheck& info) {
    size_t at = 2;
    bool frame = false;
    while (true) {
        if (at >= n || p[at] != 0xFF) return at >= n ? "data ends before the end-of-image marker"
                                                     : Str("no marker at byte ", at);
        while (at < n && p[at] == 0xFF) ++at;  // fill bytes
        if (at >= n) return "data ends before the end-of-image marker";
        const uint8_t marker = p[at++];
        if (marker == 0xD9) {
            if (!frame) return "no frame header";
            return {};
        }
        if (marker == 0xD8) return "a second start-of-image marker";
        if (IsStandalone(marker)) continue;
        if (n - at < 2) return "data ends inside a marker";
        // The length counts its own two bytes but not the marker, so anything below 2 is malformed
        // and adding it to `at` lands just past the segment.
        const size_t length = BigEndian(p + at, 2);
        if (length < 2 || length > n - at)
            return Str("segment ", int(marker), " of ", length, " bytes runs past the end of the data");
        // The three codes left out lie in the frame header range but mark other segments.
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (frame) return "a second frame header";
            // Eight bytes cover the length, precision, height, width and component count, so the
            // reads below stay inside the segment. Height is stored before width.
            if (length < 8) return "frame header too short";
            info.height = BigEndian(p + at + 3, 2);
            info.width = BigEndian(p + at + 5, 2);
            frame = true;
        }
        at += length;
        // A scan's header is followed by compressed data with no length of its own, so the next
        // marker has to be searched for.
        if (marker == 0xDA) {
            if (!frame) return "scan before the frame header";
            // Entropy-coded data: a 0xFF is followed by 0x00 (a stuffed byte), a restart marker, or the
            // next marker.
            while (true) {
                if (at >= n) return "data ends before the end-of-image marker";
                if (p[at] != 0xFF) {
                    ++at;
                    continue;
                }
                // Any run of 0xFF bytes counts as one prefix; the byte after the run decides
                // whether the scan goes on.
                size_t next = at + 1;
                while (next < n && p[next] == 0xFF) ++next;
                if (next >= n) return "data ends before the end-of-image marker";
                if (p[next] == 0x00 || (p[next] >= 0xD0 && p[next] <= 0xD7)) {
                    at = next + 1;
                    continue;
                }
                // The outer loop expects `at` to be on a 0xFF and reports "no marker" otherwise.
                at = next - 1;  // back on the marker's 0xFF
                break;
            }
        }
    }
}

}  // namespace

ImageCheck CheckImage(std::string_view bytes, int64_t max_pixels) {
    ImageCheck info;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    static constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n >= 8 && std::memcmp(p, kPngSignature, 8) == 0) {
        info.type = "PNG";
        info.error = WalkPng(p, n, info);
    } else if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) {
        info.type = "JPG";
        info.error = WalkJpeg(p, n, info);
    } else {
        info.error = "not a PNG or JPEG image";
        return info;
    }
    if (!info.ok()) {
        info.error = Str("cannot decode ", info.type, " image: ", info.error);
        return info;
    }
    // 32-bit sides: the product fits in 64 bits unsigned.
    const uint64_t pixels = uint64_t(info.width) * uint64_t(info.height);
    // An empty side gets the same message as an oversized image. The negative limit is tested
    // before the cast, which would turn -1 into a huge allowance.
    if (info.width == 0 || info.height == 0 || max_pixels < 0 || pixels > uint64_t(max_pixels))
        info.error = Str("image of ", info.width, "x", info.height, " pixels exceeds the limit of ", max_pixels);
    return info;
}

}  // namespace vantrel
