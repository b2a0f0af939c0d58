#include "platform/content/Content.h"

#include "platform/base/Log.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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

// The whole file, sized once from the file system: reading it character by character into a growing buffer
// took a noticeable share of a scene's load. Anything but a regular file (a folder named by mistake) is
// nothing: reading a folder throws from deep inside the stream.
template <class Buffer>
std::optional<Buffer> ReadWhole(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    Buffer out;
    out.resize(ec ? 0 : size_t(size));
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size()));
    out.resize(size_t(in.gcount()));
    // Whatever the size did not cover, for a file that grew meanwhile.
    char chunk[4096];
    while (in) {
        in.read(chunk, sizeof chunk);
        out.insert(out.end(), chunk, chunk + in.gcount());
    }
    return out;
}
}  // namespace

void Content::SetRoot(std::string r) { root() = std::move(r); }
const std::string& Content::Root() { return root(); }

std::string Content::PathOf(std::string_view relative) { return root() + "/" + std::string(relative); }

bool Content::Exists(std::string_view relative) {
    std::error_code ec;
    return Safe(relative) && std::filesystem::is_regular_file(PathOf(relative), ec);
}

std::string Content::StartScene() {
    for (const char* name : {"menu", "game"})
        if (Exists(Str("scenes/", name, ".json"))) return name;
    return "demo";
}

std::optional<std::vector<unsigned char>> Content::ReadBytes(std::string_view relative) {
    if (!Safe(relative)) return std::nullopt;
    return ReadWhole<std::vector<unsigned char>>(PathOf(relative));
}

std::optional<std::string> Content::ReadText(std::string_view relative) {
    if (!Safe(relative)) return std::nullopt;
    return ReadWhole<std::string>(PathOf(relative));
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
