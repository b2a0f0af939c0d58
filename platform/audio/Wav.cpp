/*
 * Walks the chunks of a RIFF/WAVE file until it has both a format and a data chunk, checks that
 * the two fit together, then converts the samples to 16 bits. A chunk's stated length is compared
 * with the bytes that remain before its contents are used. Failures go through one helper that
 * sets the reason and returns an empty result; success clears the reason.
 */
#include "platform/audio/Wav.h"

#include <cmath>
#include <cstring>

#include "platform/base/Log.h"

namespace vantrel {
namespace {

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatFloat = 3;
constexpr uint16_t FormatExtensible = 0xFFFE;
constexpr uint32_t MaxSampleRate = 384'000;

// Assembling the value byte by byte reads little-endian data the same way on any host and at any
// alignment.
uint16_t U16(const unsigned char* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t sample_rate = 0;
    uint16_t block_align = 0;
    uint16_t bits = 0;
};

int16_t FromFloat(float v) {
    // NaN would pass through the clamp below unchanged, and lround gives no specified result for
    // it.
    if (!(v == v)) return 0;  // NaN
    v = v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
    // The scale is symmetric: 1.0 gives 32767 and -1.0 gives -32767, so both ends fit in 16 bits.
    return int16_t(std::lround(v * 32767.0f));
}

}  // namespace

std::optional<WavData> Wav::Parse(std::span<const unsigned char> bytes, std::string& error) {
    auto fail = [&](std::string why) {
        error = std::move(why);
        return std::optional<WavData>();
    };
    const unsigned char* b = bytes.data();
    const size_t size = bytes.size();
    if (size < 12) return fail("too short for a RIFF header");
    if (std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");

    // The RIFF length field is often wrong (streamed or cut files); the real size bounds every chunk instead.
    std::optional<Format> format;
    std::span<const unsigned char> data;
    bool have_data = false;
    size_t pos = 12;
    // A chunk header takes 8 bytes, so a shorter tail ends the walk. The two chunks may come in
    // either order.
    while (pos + 8 <= size && !(format && have_data)) {
        const unsigned char* id = b + pos;
        const uint32_t chunk = U32(b + pos + 4);
        pos += 8;
        const size_t remaining = size - pos;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            // 16 bytes cover the fields read below, the last of which is the two bytes at offset
            // 14.
            if (chunk < 16 || chunk > remaining) return fail("format chunk is truncated");
            const unsigned char* f = b + pos;
            Format fmt{U16(f), U16(f + 2), U32(f + 4), U16(f + 12), U16(f + 14)};
            if (fmt.tag == FormatExtensible) {
                // The real format is the first two bytes of the sub-format identifier, 24 bytes in.
                if (chunk < 26) return fail("extensible format chunk is truncated");
                fmt.tag = U16(f + 24);
            }
            format = fmt;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (chunk > remaining) return fail("data chunk runs past the end of the file (truncated?)");
            data = bytes.subspan(pos, chunk);
            have_data = true;
        }
        // Another chunk cut short (metadata at the end) is harmless once what we need is in hand.
        if (chunk > remaining) break;
        // A chunk of 5 bytes moves on by 6. The padding can put pos one past the end, which the
        // loop condition then catches.
        pos += size_t(chunk) + (chunk & 1u);  // chunks are padded to an even length
    }
    if (!format) return fail("no format chunk");
    if (!have_data) return fail("no data chunk");

    const Format& f = *format;
    const bool pcm = f.tag == FormatPcm && (f.bits == 8 || f.bits == 16);
    const bool flt = f.tag == FormatFloat && f.bits == 32;
    if (!pcm && !flt)
        return fail(Str("unsupported sample format ", f.tag, " with ", f.bits,
                        " bits (PCM 8/16-bit or 32-bit float only)"));
    if (f.channels != 1 && f.channels != 2) return fail(Str("unsupported channel count ", f.channels));
    if (f.sample_rate == 0 || f.sample_rate > MaxSampleRate)
        return fail(Str("implausible sample rate ", f.sample_rate));
    const size_t bytes_per_sample = f.bits / 8;
    // For 16-bit stereo this must be 4. Passing the check also means block_align is not zero, so
    // the division below is defined.
    if (f.block_align != f.channels * bytes_per_sample)
        return fail("frame size does not match the channel count and sample size");

    // A partial frame at the end is dropped.
    const size_t frames = data.size() / f.block_align;
    // With 4-byte frames, 10 bytes of data make 2 frames and 3 bytes make none.
    if (frames == 0) return fail("no samples");

    WavData out;
    out.channels = f.channels;
    out.sample_rate = int(f.sample_rate);
    const size_t count = frames * f.channels;
    out.samples.resize(count);
    const unsigned char* s = data.data();
    for (size_t i = 0; i < count; ++i, s += bytes_per_sample) {
        if (f.bits == 8) {
            // 8-bit samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and
            // 255 becomes 32512.
            out.samples[i] = int16_t((int(s[0]) - 128) * 256);
        } else if (f.bits == 16) {
            out.samples[i] = int16_t(U16(s));
        } else {
            uint32_t raw = U32(s);
            float v;
            // Copies the bit pattern into the float; a cast would convert the integer's value
            // instead.
            std::memcpy(&v, &raw, sizeof v);
            out.samples[i] = FromFloat(v);
        }
    }
    error.clear();
    return out;
}

}  // namespace vantrel
