#include "platform/content/Content.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vantrel {
namespace {
std::string& root() {
    static std::string r = [] {
        const char* env = std::getenv("VANTREL_CONTENT");
        return std::string(env && *env ? env : "content");
    }();
    return r;
}

// Content names come from content itself; never let one climb out of the content folder.
bool Safe(std::string_view relative) {
    if (relative.empty() || relative.front() == '/') return false;
    std::filesystem::path p{std::string(relative)};
    for (auto& part : p)
        if (part == "..") return false;
    return true;
}
}  // namespace

void Content::SetRoot(std::string r) { root() = std::move(r); }
const std::string& Content::Root() { return root(); }

std::string Content::PathOf(std::string_view relative) { return root() + "/" + std::string(relative); }

bool Content::Exists(std::string_view relative) {
    std::error_code ec;
    return Safe(relative) && std::filesystem::is_regular_file(PathOf(relative), ec);
}

std::optional<std::vector<unsigned char>> Content::ReadBytes(std::string_view relative) {
    if (!Safe(relative)) return std::nullopt;
    std::ifstream in(PathOf(relative), std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::string> Content::ReadText(std::string_view relative) {
    if (!Safe(relative)) return std::nullopt;
    std::ifstream in(PathOf(relative), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Content::List(std::string_view folder, std::string_view extension) {
    std::vector<std::string> out;
    if (!Safe(folder)) return out;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(PathOf(folder), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string name = it->path().filename().string();
        if (name.size() >= extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace vantrel
