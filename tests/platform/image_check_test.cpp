// The structure walk that every picture passes before an image library decodes it. Nothing here calls a
// decoder, so a file that would hang one shows up as a failed check, never as a stuck test.
#include "platform/base/ImageCheck.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vantrel {
namespace {

// PNG stores its numbers with the high byte first: 0x7FFF becomes 00 00 7F FF. The braces build
// the string from four chars, so zero bytes are kept.
std::string Be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A chunk with the length it declares (or another one); the CRC is left zero since it is not checked.
std::string Chunk(const std::string& type, const std::string& data, int64_t declared = -1) {
    // A chunk is length, type, data and CRC, so "IDAT" with "zz" takes 4 + 4 + 2 + 4 = 14 bytes.
    // `declared` is 64 bits wide so that lengths such as 0xFFFFFFF4 stay positive and are not
    // taken for the default.
    return Be32(declared < 0 ? uint32_t(data.size()) : uint32_t(declared)) + type + data + Be32(0);
}

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

// The data is 13 bytes: two sides, bit depth, colour type, then compression, filter and interlace,
// all zero. The whole chunk is 25 bytes, a number the tests below count with. Colour 6 at depth 8
// is plain RGBA.
std::string Ihdr(uint32_t w, uint32_t h, char depth = 8, char colour = 6) {
    return Chunk("IHDR", Be32(w) + Be32(h) + std::string{depth, colour, 0, 0, 0});
}

// Produces a real 16 by 8 file, to set beside the hand-built ones. Returns an empty string on
// failure.
std::string Encode(bool png) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return {};
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 40, 10, 255));
    std::string out(64 * 1024, '\0');
    SDL_RWops* rw = SDL_RWFromMem(out.data(), int(out.size()));
    // The 0 keeps the stream open, so its position can give the file's length on the next line.
    const int result = png ? IMG_SavePNG_RW(surface, rw, 0) : IMG_SaveJPG_RW(surface, rw, 0, 90);
    out.resize(result == 0 ? size_t(SDL_RWtell(rw)) : 0);
    SDL_RWclose(rw);
    SDL_FreeSurface(surface);
    return out;
}

TEST(ImageCheck, ChunkRunningPastTheDataIsRefused) {
    // 49 bytes: a good header, then an ancillary chunk that declares far more than is there. The image
    // library spins forever on these.
    for (const char* type : {"tRNS", "tEXt", "gAMA"}) {
        SCOPED_TRACE(type);
        // 8 of signature, 25 of IHDR, 4 of length, 4 of type and 8 of data make 49 bytes, while
        // the length claims 32767.
        const std::string bytes = kSignature + Ihdr(1, 1) + Be32(0x7FFF) + type + std::string(8, 'x');
        ASSERT_EQ(bytes.size(), 49u);
        const ImageCheck check = CheckImage(bytes, 1 << 20);
        EXPECT_FALSE(check.ok());
        // The type is reported for a refused file too.
        EXPECT_EQ(std::string(check.type), "PNG");
        EXPECT_NE(check.error.find("runs past the end"), std::string::npos) << check.error;
        EXPECT_NE(check.error.find("cannot decode PNG"), std::string::npos) << check.error;
    }
}

TEST(ImageCheck, PngStructureTable) {
    // "zz" is no valid compressed data, yet the file counts as good: the walk looks at structure
    // only, not at pixels.
    const std::string good = kSignature + Ihdr(3, 2) + Chunk("IDAT", "zz") + Chunk("IEND", "");
    // The cut case keeps 9 bytes of the IDAT chunk: length, type and one of its two data bytes. A
    // length of 0x80000002 turns negative if read as signed 32 bits. 0xFFFFFFF4 plus the 12 bytes
    // around the data wraps to 0 in 32 bits, so a careless walk would never move on. 2000 by 2000
    // is 4000000, above the limit of 1048576.
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;  // null: accepted
    } cases[] = {
        {"well formed", good, nullptr},
        {"trailing bytes after IEND are ignored", good + "junk", nullptr},
        {"ancillary chunks between", kSignature + Ihdr(3, 2) + Chunk("gAMA", "abcd") + Chunk("IDAT", "z") +
                                         Chunk("tEXt", "k\0v") + Chunk("IEND", ""),
         nullptr},
        {"signature only", kSignature, "no IHDR"},
        {"IHDR not first", kSignature + Chunk("gAMA", "abcd") + Ihdr(3, 2) + Chunk("IEND", ""), "first chunk"},
        {"short IHDR", kSignature + Chunk("IHDR", "abc") + Chunk("IEND", ""), "first chunk"},
        {"no IEND", kSignature + Ihdr(3, 2) + Chunk("IDAT", "zz"), "before the IEND"},
        {"cut inside IDAT", good.substr(0, 8 + 25 + 9), "chunk IDAT of 2 bytes runs past"},
        {"IEND without IDAT", kSignature + Ihdr(3, 2) + Chunk("IEND", ""), "no IDAT"},
        {"length with the top bit", kSignature + Ihdr(3, 2) + Chunk("IDAT", "zz", 0x80000002u) + Chunk("IEND", ""),
         "runs past"},
        {"length wrapping the offset", kSignature + Ihdr(3, 2) + Chunk("IDAT", "zz", 0xFFFFFFF4u) +
                                           Chunk("IEND", ""),
         "runs past"},
        {"binary chunk type", kSignature + Ihdr(3, 2) + Chunk(std::string("\0\1\2\3", 4), "") + Chunk("IEND", ""),
         "malformed chunk type"},
        {"bad bit depth", kSignature + Ihdr(3, 2, 3) + Chunk("IDAT", "z") + Chunk("IEND", ""), "bit depth"},
        {"second IHDR", kSignature + Ihdr(3, 2) + Ihdr(3, 2) + Chunk("IDAT", "z") + Chunk("IEND", ""), "second"},
        {"zero width", kSignature + Ihdr(0, 2) + Chunk("IDAT", "z") + Chunk("IEND", ""), "exceeds the limit"},
        // 0xFFFFFFFF squared does not fit in 64 bits signed; the limit check must not overflow.
        {"enormous sides", kSignature + Ihdr(0xFFFFFFFFu, 0xFFFFFFFFu) + Chunk("IDAT", "z") + Chunk("IEND", ""),
         "exceeds the limit"},
        {"over the limit", kSignature + Ihdr(2000, 2000) + Chunk("IDAT", "z") + Chunk("IEND", ""),
         "exceeds the limit"},
        {"not a picture", "GIF89a....", "not a PNG or JPEG"},
        {"empty", "", "not a PNG or JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageCheck check = CheckImage(c.bytes, 1 << 20);
        if (!c.error) {
            EXPECT_TRUE(check.ok()) << check.error;
            // Every accepted case has to be 3 by 2, as these sizes are not part of the table.
            EXPECT_EQ(check.width, 3u);
            EXPECT_EQ(check.height, 2u);
        } else {
            EXPECT_NE(check.error.find(c.error), std::string::npos) << check.error;
        }
    }
    EXPECT_FALSE(CheckImage(good, -1).ok()) << "a negative limit allows nothing";
}

TEST(ImageCheck, RealFilesPassAndDamagedJpegsAreRefused) {
    const std::string png = Encode(true), jpeg = Encode(false);
    ASSERT_FALSE(png.empty()) << IMG_GetError();
    ASSERT_FALSE(jpeg.empty()) << IMG_GetError();
    for (const std::string* file : {&png, &jpeg}) {
        const ImageCheck check = CheckImage(*file, 1 << 20);
        EXPECT_TRUE(check.ok()) << check.error;
        EXPECT_EQ(check.width, 16u);
        EXPECT_EQ(check.height, 8u);
    }
    // FF DA starts the scan and FF C0 the baseline frame header; the damaged files below are cut
    // and patched at these two places.
    const size_t sos = jpeg.find("\xFF\xDA");
    const size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sos, std::string::npos);
    ASSERT_NE(sof, std::string::npos);
    std::string long_segment = jpeg;
    // Overwrites the high byte of the segment's length, which then is at least 0xFF00, or 65280,
    // far more than this small file holds.
    long_segment[sof + 2] = '\xFF';  // the frame header claims 65000-odd bytes
    // Dropping the last two bytes removes the end marker. The file without a frame joins the
    // two-byte start marker straight to the scan, so nothing states its size. Taking 5 bytes off
    // the PNG cuts into its 12-byte IEND chunk.
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"cut before the scan", jpeg.substr(0, sos), "end-of-image"},
        {"scan without its end marker", jpeg.substr(0, jpeg.size() - 2), "end-of-image"},
        {"segment past the end", long_segment, "runs past"},
        {"scan without a frame", jpeg.substr(0, 2) + jpeg.substr(sos), "frame"},
        {"start marker only", std::string("\xFF\xD8\xFF", 3), "end-of-image"},
        {"cut PNG", png.substr(0, png.size() - 5), "cannot decode PNG"},
    };
    // Unlike the table above, each case here needs an error text, because it goes to find()
    // without a null check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageCheck check = CheckImage(c.bytes, 1 << 20);
        EXPECT_FALSE(check.ok());
        EXPECT_NE(check.error.find(c.error), std::string::npos) << check.error;
    }
}

}  // namespace
}  // namespace vantrel
