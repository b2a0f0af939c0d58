#pragma once
// The game's data files, read through one layer so that they can come from a folder or a phone's package.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class Content {
public:
    // The content folder; defaults to ./content, or $VANTREL_CONTENT when set.
    static void SetRoot(std::string root);
    static const std::string& Root();
    static std::string PathOf(std::string_view relative);
    static bool Exists(std::string_view relative);
    static std::optional<std::string> ReadText(std::string_view relative);
    static std::optional<std::vector<unsigned char>> ReadBytes(std::string_view relative);
    // File names (not paths) directly inside a folder that end with the extension, sorted.
    static std::vector<std::string> List(std::string_view folder, std::string_view extension);
    // The scene the game starts in: "menu", else "game", else "demo", the first the content has.
    static std::string StartScene();
};

}  // namespace vantrel
