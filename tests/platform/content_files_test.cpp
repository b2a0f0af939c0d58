// Reading whole content files, from the folder and through SDL's file streams (what a phone reads its package
// with): every byte comes back as written, whatever the size, a path that is not a readable file gives nothing
// rather than a crash, and reads from several threads at once see whole files.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/base/Log.h"
#include "platform/content/Content.h"
#include "tests/platform/TempContent.h"

namespace vantrel {
namespace {

class ContentFiles : public ::testing::TestWithParam<Content::Backend> {
protected:
    void SetUp() override { Content::SetBackend(GetParam()); }
    void TearDown() override { Content::SetBackend(previous); }
    Content::Backend previous = Content::CurrentBackend();
};

TEST_P(ContentFiles, ReadBackEveryByteOfFilesOfAnySize) {
    TempContent content;
    std::string big(300000, 'x');
    for (size_t i = 0; i < big.size(); i += 997) big[i] = char(i % 251);
    const std::vector<std::string> files{"", "a", std::string("nul\0inside", 10), big};
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string name = "data/f" + std::to_string(i) + ".bin";
        content.Write(name, files[i]);
        EXPECT_TRUE(Content::Exists(name)) << name;
        std::optional<std::string> text = Content::ReadText(name);
        ASSERT_TRUE(text) << name;
        EXPECT_EQ(*text, files[i]) << name;
        std::optional<std::vector<unsigned char>> bytes = Content::ReadBytes(name);
        ASSERT_TRUE(bytes) << name;
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), files[i]) << name;
    }
}

TEST_P(ContentFiles, MissingFilesAndFoldersReadAsNothing) {
    TempContent content;
    content.Write("data/real.txt", "here");
    content.Write("outside.txt", "out");
    EXPECT_FALSE(Content::ReadText("data/missing.txt"));
    EXPECT_FALSE(Content::Exists("data/missing.txt"));
    EXPECT_FALSE(Content::ReadBytes("data/../outside.txt"));
    EXPECT_FALSE(Content::Exists("/etc/hostname"));
    // A folder opens as a stream on Linux, and reading it used to throw out of the stream.
    EXPECT_FALSE(Content::ReadText("data"));
    EXPECT_FALSE(Content::ReadBytes("data"));
    EXPECT_FALSE(Content::Exists("data"));
}

// The scene loader and the HTTP worker read while the game thread does.
TEST_P(ContentFiles, ThreadsReadWholeFilesAtOnce) {
    TempContent content;
    std::string text(70000, 'q');
    for (size_t i = 0; i < text.size(); i += 101) text[i] = char('a' + i % 26);
    content.Write("shared.txt", text);
    std::vector<int> good(4, 0);
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) good[size_t(t)] += Content::ReadText("shared.txt") == text;
        });
    for (std::thread& r : readers) r.join();
    EXPECT_EQ(good, std::vector<int>(4, 50));
}

TEST_P(ContentFiles, ListReadsTheFoldersIndexNotTheFolder) {
    TempContent content;
    content.Write("sound/a.wav", "");
    content.Write("sound/b.wav", "");
    content.Write("sound/index.txt", "b.wav\r\nnotes.txt\n\na.wav\nsub/c.wav\nb.wav\n");
    content.Write("sound/unlisted.wav", "");
    Log::Capture cap;
    EXPECT_EQ(Content::List("sound", ".wav"), (std::vector<std::string>{"a.wav", "b.wav"}));
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1);  // the name with a folder in it
    EXPECT_TRUE(Content::List("empty", ".wav").empty());
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, ContentFiles,
                         ::testing::Values(Content::Backend::Folder, Content::Backend::RWops),
                         [](const auto& info) { return std::string(Content::BackendName(info.param)); });

}  // namespace
}  // namespace vantrel
