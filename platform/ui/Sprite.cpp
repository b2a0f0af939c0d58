/*
 * Makes sprites from PNG content files or from pixels already in memory. An unusable picture still
 * yields a sprite, logged and flagged missing with size 0, so callers test missing() rather than
 * null; null comes only from LoadAsset() with an empty name. A file sprite holds just its path and
 * measurements, while a run-time sprite shares ownership of its pixels.
 */
#include "platform/ui/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/base/ImageCheck.h"
#include "platform/base/Log.h"
#include "platform/content/Content.h"

namespace vantrel {

namespace {
// Only the size is read here; the renderer decodes the picture. The whole chunk structure is walked, so a
// damaged file is a placeholder from the start and never reaches the decoder.
std::optional<glm::ivec2> PngSize(const std::vector<unsigned char>& bytes, std::string& why) {
    const ImageCheck check =
        CheckImage(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), kMaxSpritePixels);
    // The limit on each side is separate from the pixel limit: 100000 x 10 is only a million
    // pixels but is refused here. It also keeps the casts to int below exact.
    if (!check.ok() || std::string_view(check.type) != "PNG" || check.width > 1u << 16 ||
        check.height > 1u << 16) {
        why = check.ok() ? "not a PNG picture" : check.error;
        return std::nullopt;
    }
    return glm::ivec2(int(check.width), int(check.height));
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
    // Stands when there are no bytes to read; PngSize() replaces it when the bytes are bad.
    std::string why = "no file";
    std::optional<glm::ivec2> size = bytes ? PngSize(*bytes, why) : std::nullopt;
    if (size) {
        sprite->width_ = size->x;
        sprite->height_ = size->y;
        sprite->rect_ = {0, 0, float(size->x), float(size->y)};
        // File sprites pivot at their centre: 64 x 32 gives (32, 16).
        sprite->pivot_ = {float(size->x) * 0.5f, float(size->y) * 0.5f};
    } else {
        sprite->missing_ = true;
        Log::Warning(Str("Sprite '", name, "': ", why, " at ", key,
                         "; drawn as a placeholder"));
    }
    // Missing sprites are kept as well, so a bad name warns once and a file added later in the
    // same run is not noticed. Entries stay until the program ends.
    cache.emplace(std::move(key), sprite);
    return sprite;
}

std::shared_ptr<const Sprite> Sprite::FromPixels(std::shared_ptr<const RgbaImage> pixels, glm::vec4 rect,
                                                 glm::vec2 pivot, std::string name) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name_ = std::move(name);
    // Four bytes per pixel, so 2 x 3 needs exactly 24. The casts come before the multiplication,
    // which could otherwise overflow int.
    bool usable = pixels && pixels->width > 0 && pixels->height > 0 &&
                  pixels->rgba.size() == size_t(pixels->width) * size_t(pixels->height) * 4;
    if (!usable) {
        Log::Warning(Str("Sprite '", sprite->name_, "': no usable pixels; drawn as a placeholder"));
        sprite->missing_ = true;
        return sprite;
    }
    float w = float(pixels->width), h = float(pixels->height);
    // NaN and infinities become 0, since std::clamp alone would pass NaN on.
    auto within = [](float v, float hi) { return std::isfinite(v) ? std::clamp(v, 0.0f, hi) : 0.0f; };
    float x = within(rect.x, w), y = within(rect.y, h);
    // The size is limited to what remains beyond the corner: in a picture 100 wide, x = 80 with
    // width 50 leaves 20.
    sprite->rect_ = {x, y, within(rect.z, w - x), within(rect.w, h - y)};
    sprite->pivot_ = pivot;
    sprite->width_ = pixels->width;
    sprite->height_ = pixels->height;
    // Moved only now, because the lines above still read the picture through this pointer.
    sprite->pixels_ = std::move(pixels);
    return sprite;
}

}  // namespace vantrel
