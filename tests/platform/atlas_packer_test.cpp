/*
 * Feeds the sizes of the shipped sprites and a run of generated small boxes to the atlas packer,
 * then checks bounds, margins, page count and repeatability; a second test covers refusals and the
 * reuse of a cleared page. Only sizes are packed, no pixels. Box order matters, since the replay
 * compares places index by index.
 */
#include "platform/desktop/AtlasPacker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

struct Box {
    int w, h;
};

// The size in a PNG's header, which every shipped sprite has.
Box PngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A PNG opens with an 8-byte signature, then the length and type of its IHDR chunk, so the
    // width sits at byte 16 and the height at 20, both big-endian. A file that is too short leaves
    // zeros here.
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    auto be = [&](int at) {
        return int(uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 | uint32_t(header[at + 2]) << 8 |
                   uint32_t(header[at + 3]));
    };
    return {be(16), be(20)};
}

// The pictures the game ships in name order, then glyph-sized boxes of many sizes, as a long session asks.
std::vector<Box> Pictures() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(VANTREL_SOURCE_DIR) / "content" / "sprites"))
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    // Directory iteration has no promised order; the sort makes the input the same from run to
    // run.
    std::sort(files.begin(), files.end());
    std::vector<Box> boxes;
    for (const fs::path& f : files) boxes.push_back(PngSize(f));
    // Widths run from 3 to 42 and heights from 5 to 54: i = 0 gives 3x5, i = 1 gives 10x18.
    for (int i = 0; i < 300; ++i) boxes.push_back({3 + (i * 7) % 40, 5 + (i * 13) % 50});
    return boxes;
}

struct Placed {
    AtlasPacker::Place at;
    Box box;
};

// A refused box fails the test and is left out, so indices match the input only while the sizes
// are equal, which the caller asserts.
std::vector<Placed> PlaceAll(AtlasPacker& packer, const std::vector<Box>& boxes) {
    std::vector<Placed> placed;
    for (const Box& b : boxes) {
        auto at = packer.Add(b.w, b.h);
        EXPECT_TRUE(at.has_value()) << b.w << "x" << b.h << " after " << placed.size();
        if (at) placed.push_back({*at, b});
    }
    return placed;
}

TEST(AtlasPacker, EveryPictureLandsInsideItsPageWithItsMarginFreeOfOthersAndTheSameEveryTime) {
    const std::vector<Box> boxes = Pictures();
    ASSERT_GT(boxes.size(), 320u);
    AtlasPacker packer(2048, 1024, 2);
    const std::vector<Placed> placed = PlaceAll(packer, boxes);
    ASSERT_EQ(placed.size(), boxes.size());
    // Less than half the pages of one picture a page: shelves that waste most of a page would show here.
    EXPECT_LE(packer.pages(), 2);
    const int pad = packer.padding();
    for (size_t i = 0; i < placed.size(); ++i) {
        const Placed& a = placed[i];
        ASSERT_GE(a.at.page, 0);
        ASSERT_LT(a.at.page, packer.pages());
        EXPECT_GE(a.at.x - pad, 0);
        EXPECT_GE(a.at.y - pad, 0);
        EXPECT_LE(a.at.x + a.box.w + pad, packer.page_width());
        EXPECT_LE(a.at.y + a.box.h + pad, packer.page_height());
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const Placed& b = placed[j];
            // With padding 2, a 10-wide picture at x = 2 ends at 12, so a neighbour beside it
            // starts at 16 or later. Being apart on one axis is enough.
            if (a.at.page != b.at.page) continue;
            // The margins may touch, never a picture and the other's margin.
            bool apart = a.at.x + a.box.w + 2 * pad <= b.at.x || b.at.x + b.box.w + 2 * pad <= a.at.x ||
                         a.at.y + a.box.h + 2 * pad <= b.at.y || b.at.y + b.box.h + 2 * pad <= a.at.y;
            EXPECT_TRUE(apart) << "boxes " << i << " and " << j << " overlap on page " << a.at.page;
        }
    }
    AtlasPacker again(2048, 1024, 2);
    const std::vector<Placed> replay = PlaceAll(again, boxes);
    ASSERT_EQ(replay.size(), placed.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(replay[i].at.page, placed[i].at.page) << i;
        EXPECT_EQ(replay[i].at.x, placed[i].at.x) << i;
        EXPECT_EQ(replay[i].at.y, placed[i].at.y) << i;
    }
}

TEST(AtlasPacker, WhatCanNeverFitIsRefusedAndAFullLastPageRefusesUntilItIsCleared) {
    struct Case {
        int w, h;
        bool fits;
    } cases[] = {{0, 10, false}, {10, -1, false}, {61, 10, false}, {10, 29, false}, {60, 28, true}, {1, 1, true}};
    // Padding takes 2 from both sides, so a 64x32 page holds at most 60x28. Each case gets a new
    // packer, so earlier boxes take no room.
    for (const Case& c : cases) {
        AtlasPacker packer(64, 32, 2);
        EXPECT_EQ(packer.Add(c.w, c.h).has_value(), c.fits) << c.w << "x" << c.h;
    }

    AtlasPacker packer(64, 32, 2, 2);
    int placed = 0;
    while (packer.Add(10, 10)) ++placed;
    // Four 14-pixel cells across and two down on each of the two pages allowed.
    EXPECT_EQ(placed, 16);
    EXPECT_EQ(packer.pages(), 2);
    packer.ClearPage(1);
    // The emptied page fills from its origin again, where padding puts the first picture at (2,
    // 2).
    auto reused = packer.Add(10, 10);
    ASSERT_TRUE(reused.has_value());
    EXPECT_EQ(reused->page, 1);
    EXPECT_EQ(reused->x, 2);
    EXPECT_EQ(reused->y, 2);
}

}  // namespace
}  // namespace vantrel
