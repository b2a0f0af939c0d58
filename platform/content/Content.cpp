#include "platform/content/Content.h"

#include <SDL_rwops.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "platform/base/Log.h"

namespace vantrel {
namespace {

struct Where {
    std::string root;
    Content::Backend backend;
};

Content::Backend DefaultBackend() {
    const char* env = std::getenv("VANTREL_CONTENT_BACKEND");
    if (env && std::string_view(env) == "rwops") return Content::Backend::RWops;
    if (env && std::string_view(env) == "folder") return Content::Backend::Folder;
#ifdef __ANDROID__
    return Content::Backend::RWops;
#else
    return Content::Backend::Folder;
#endif
}

std::string DefaultRoot() {
    const char* env = std::getenv("VANTREL_CONTENT");
    if (env && *env) return env;
#ifdef __ANDROID__
    return "";
#else
    return "content";
#endif
}

std::mutex where_mutex;

Where& WhereRef() {
    static Where w{DefaultRoot(), DefaultBackend()};
    return w;
}

// A copy, so that a read on another thread never sees the root change half-way.
Where Current() {
    std::lock_guard lock(where_mutex);
    return WhereRef();
}

std::string Join(const std::string& root, std::string_view relative) {
    if (root.empty()) return std::string(relative);
    return root + "/" + std::string(relative);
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
std::optional<Buffer> ReadFolderFile(const std::string& path) {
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

struct RwCloser {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using Rw = std::unique_ptr<SDL_RWops, RwCloser>;

// Whether a read that gave nothing failed rather than reached the end. A stream on a file of the device (the
// desktop's, and a phone's outside its package) is a C stream, whose error flag tells; a folder opens as one on
// Linux and fails its first read. A phone's packed files are never folders. SDL's own error text is not used:
// on a thread SDL did not start (the scene loader) it is never freed.
bool ReadFailed(SDL_RWops* rw) {
#ifdef HAVE_STDIO_H
    if (rw->type == SDL_RWOPS_STDFILE) return std::ferror(rw->hidden.stdio.fp) != 0;
#endif
    (void)rw;
    return false;
}

// Through SDL's streams.
template <class Buffer>
std::optional<Buffer> ReadRwFile(const std::string& path) {
    Rw rw(SDL_RWFromFile(path.c_str(), "rb"));
    if (!rw) return std::nullopt;
    Buffer out;
    const Sint64 size = SDL_RWsize(rw.get());
    if (size > 0 && size < Sint64(1) << 40) out.reserve(size_t(size));
    unsigned char chunk[16384];
    for (;;) {
        const size_t n = SDL_RWread(rw.get(), chunk, 1, sizeof chunk);
        if (n == 0) {
            if (ReadFailed(rw.get())) return std::nullopt;
            break;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    return out;
}

template <class Buffer>
std::optional<Buffer> Read(std::string_view relative) {
    if (!Safe(relative)) return std::nullopt;
    const Where w = Current();
    const std::string path = Join(w.root, relative);
    return w.backend == Content::Backend::RWops ? ReadRwFile<Buffer>(path) : ReadFolderFile<Buffer>(path);
}

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

void Content::SetRoot(std::string r) {
    std::lock_guard lock(where_mutex);
    WhereRef().root = std::move(r);
}

std::string Content::Root() {
    return Current().root;
}

void Content::SetBackend(Backend backend) {
    std::lock_guard lock(where_mutex);
    WhereRef().backend = backend;
}

Content::Backend Content::CurrentBackend() {
    return Current().backend;
}

const char* Content::BackendName(Backend backend) {
    return backend == Backend::RWops ? "rwops" : "folder";
}

std::string Content::PathOf(std::string_view relative) {
    return Join(Current().root, relative);
}

bool Content::Exists(std::string_view relative) {
    if (!Safe(relative)) return false;
    const Where w = Current();
    const std::string path = Join(w.root, relative);
    if (w.backend == Backend::Folder) {
        std::error_code ec;
        return std::filesystem::is_regular_file(path, ec);
    }
    // A stream that opens and reads (even nothing, for an empty file) is a file.
    Rw rw(SDL_RWFromFile(path.c_str(), "rb"));
    if (!rw) return false;
    unsigned char byte;
    return SDL_RWread(rw.get(), &byte, 1, 1) == 1 || !ReadFailed(rw.get());
}

std::string Content::StartScene() {
    for (const char* name : {"menu", "game"})
        if (Exists(Str("scenes/", name, ".json"))) return name;
    return "demo";
}

std::optional<std::vector<unsigned char>> Content::ReadBytes(std::string_view relative) {
    return Read<std::vector<unsigned char>>(relative);
}

std::optional<std::string> Content::ReadText(std::string_view relative) {
    return Read<std::string>(relative);
}

std::vector<std::string> Content::List(std::string_view folder, std::string_view extension) {
    std::vector<std::string> out;
    if (!Safe(folder)) return out;
    const std::string index = std::string(folder) + "/" + std::string(IndexFile);
    auto text = ReadText(index);
    if (!text) {
        Log::Error(Str("Content: ", PathOf(index), " is missing; the folder lists nothing"));
        return out;
    }
    size_t start = 0;
    while (start < text->size()) {
        size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        std::string_view line(text->data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (line.find('/') != std::string_view::npos || line.find('\\') != std::string_view::npos ||
            line == "." || line == "..") {
            Log::Warning(Str("Content: ", PathOf(index), " lists '", line, "', which is not a file name"));
            continue;
        }
        if (EndsWith(line, extension)) out.emplace_back(line);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace vantrel
