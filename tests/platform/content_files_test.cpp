// Reading whole content files: every byte comes back as written, whatever the size, and a path that is not a
// readable file gives nothing rather than a crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/Content.h"
#include "tests/platform/TempContent.h"

namespace vantrel {
namespace {

TEST(ContentFiles, ReadBackEveryByteOfFilesOfAnySize) {
    TempContent content;
    std::string big(300000, 'x');
    for (size_t i = 0; i < big.size(); i += 997) big[i] = char(i % 251);
    const std::vector<std::string> files{"", "a", std::string("nul\0inside", 10), big};
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string name = "data/f" + std::to_string(i) + ".bin";
        content.Write(name, files[i]);
        std::optional<std::string> text = Content::ReadText(name);
        ASSERT_TRUE(text) << name;
        EXPECT_EQ(*text, files[i]) << name;
        std::optional<std::vector<unsigned char>> bytes = Content::ReadBytes(name);
        ASSERT_TRUE(bytes) << name;
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), files[i]) << name;
    }
}

TEST(ContentFiles, MissingFilesAndFoldersReadAsNothing) {
    TempContent content;
    content.Write("data/real.txt", "here");
    EXPECT_FALSE(Content::ReadText("data/missing.txt"));
    EXPECT_FALSE(Content::ReadBytes("../outside.txt"));
    // A folder opens as a stream on Linux, and reading it used to throw out of the stream.
    EXPECT_FALSE(Content::ReadText("data"));
    EXPECT_FALSE(Content::ReadBytes("data"));
}

}  // namespace
}  // namespace vantrel
