#include "platform/ui/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/base/Log.h"
#include "platform/content/Content.h"

namespace vantrel {

namespace {
// Only the size is read here; the renderer decodes the picture.
std::optional<glm::ivec2> PngSize(const std::vector<unsigned char>& bytes) {
    static constexpr unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 24 || !std::equal(Signature, Signature + 8, bytes.begin())) return std::nullopt;
    if (bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' || bytes[15] != 'R') return std::nullopt;
    auto be32 = [&](size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
               uint32_t(bytes[at + 3]);
    };
    uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > 1u << 16 || h > 1u << 16) return std::nullopt;
    return glm::ivec2(int(w), int(h));
}
}  // namespace

std::shared_ptr<const Sprite> Sprite::LoadAsset(std::string_view name) {
    if (name.empty()) return nullptr;
    std::string relative = "sprites/" + std::string(name) + ".png";
    // Keyed by the full path, so a test that points the content folder elsewhere gets its own sprites.
    static std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> cache;
    std::string key = Content::PathOf(relative);
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    auto sprite = std::make_shared<Sprite>();
    sprite->name_ = std::string(name);
    sprite->path_ = relative;
    auto bytes = Content::ReadBytes(relative);
    std::optional<glm::ivec2> size = bytes ? PngSize(*bytes) : std::nullopt;
    if (size) {
        sprite->width_ = size->x;
        sprite->height_ = size->y;
        sprite->rect_ = {0, 0, float(size->x), float(size->y)};
        sprite->pivot_ = {float(size->x) * 0.5f, float(size->y) * 0.5f};
    } else {
        sprite->missing_ = true;
        Log::Warning(Str("Sprite '", name, "': ", bytes ? "not a PNG picture" : "no file", " at ", key,
                         "; drawn as a placeholder"));
    }
    cache.emplace(std::move(key), sprite);
    return sprite;
}

std::shared_ptr<const Sprite> Sprite::FromPixels(std::shared_ptr<const RgbaImage> pixels, glm::vec4 rect,
                                                 glm::vec2 pivot, std::string name) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name_ = std::move(name);
    bool usable = pixels && pixels->width > 0 && pixels->height > 0 &&
                  pixels->rgba.size() == size_t(pixels->width) * size_t(pixels->height) * 4;
    if (!usable) {
        Log::Warning(Str("Sprite '", sprite->name_, "': no usable pixels; drawn as a placeholder"));
        sprite->missing_ = true;
        return sprite;
    }
    float w = float(pixels->width), h = float(pixels->height);
    auto within = [](float v, float hi) { return std::isfinite(v) ? std::clamp(v, 0.0f, hi) : 0.0f; };
    float x = within(rect.x, w), y = within(rect.y, h);
    sprite->rect_ = {x, y, within(rect.z, w - x), within(rect.w, h - y)};
    sprite->pivot_ = pivot;
    sprite->width_ = pixels->width;
    sprite->height_ = pixels->height;
    sprite->pixels_ = std::move(pixels);
    return sprite;
}

}  // namespace vantrel
