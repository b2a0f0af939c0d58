#include "platform/desktop/TextureCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <vector>

#include "platform/base/ImageCheck.h"
#include "platform/base/Log.h"
#include "platform/content/Content.h"

namespace vantrel {

TextureCache::~TextureCache() {
    for (auto& [key, e] : entries_)
        if (e.owned) glDeleteTextures(1, &e.texture);
    if (white_) glDeleteTextures(1, &white_);
    if (placeholder_) glDeleteTextures(1, &placeholder_);
}

bool TextureCache::Init() {
    const unsigned char white[4] = {255, 255, 255, 255};
    white_ = Upload(1, 1, white, false);
    std::vector<unsigned char> checker(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool on = ((x / 2) + (y / 2)) % 2 == 0;
            unsigned char* p = &checker[size_t(y * 8 + x) * 4];
            p[0] = on ? 255 : 40, p[1] = on ? 0 : 40, p[2] = on ? 255 : 40, p[3] = 255;
        }
    placeholder_ = Upload(8, 8, checker.data(), false);
    return white_ && placeholder_;
}

GLuint TextureCache::Upload(int width, int height, const unsigned char* rgba, bool smooth) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

GLuint TextureCache::Load(const Sprite& sprite) {
    if (sprite.missing()) return 0;
    if (const RgbaImage* pixels = sprite.pixels())
        return Upload(pixels->width, pixels->height, pixels->rgba.data(), true);
    auto bytes = Content::ReadBytes(sprite.path());
    if (!bytes) {
        Log::Warning(Str("Sprite '", sprite.AssetName(), "': cannot read ", sprite.path(),
                         "; drawn as a placeholder"));
        return 0;
    }
    // A damaged file can keep the decoder busy forever, so it never sees one whose structure is wrong.
    const ImageCheck check =
        CheckImage(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), kMaxSpritePixels);
    if (!check.ok()) {
        Log::Warning(Str("Sprite '", sprite.AssetName(), "': ", sprite.path(), " does not decode (", check.error,
                         "); drawn as a placeholder"));
        return 0;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
    SDL_Surface* decoded = rw ? IMG_LoadTyped_RW(rw, 1, check.type) : nullptr;
    if (!decoded) {
        Log::Warning(Str("Sprite '", sprite.AssetName(), "': ", sprite.path(), " does not decode (",
                         IMG_GetError(), "); drawn as a placeholder"));
        return 0;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) return 0;
    // Rows packed tightly, top row first: texture coordinate v = 0 is the picture's top edge.
    std::vector<unsigned char> packed(size_t(rgba->w) * size_t(rgba->h) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        SDL_memcpy(&packed[size_t(y) * size_t(rgba->w) * 4],
                   static_cast<unsigned char*>(rgba->pixels) + y * rgba->pitch, size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    GLuint texture = Upload(rgba->w, rgba->h, packed.data(), true);
    SDL_FreeSurface(rgba);
    return texture;
}

void TextureCache::ContextLost() {
    entries_.clear();
    white_ = placeholder_ = 0;
}

TextureCache::Picture TextureCache::Get(const std::shared_ptr<const Sprite>& sprite) {
    Picture picture;
    if (!sprite) {
        picture.texture = white_;
        return picture;
    }
    auto it = entries_.find(sprite.get());
    if (it != entries_.end() && it->second.source.expired()) {
        if (it->second.owned) glDeleteTextures(1, &it->second.texture);
        entries_.erase(it);
        it = entries_.end();
    }
    if (it == entries_.end()) {
        GLuint texture = Load(*sprite);
        Entry e{sprite, texture ? texture : placeholder_, texture != 0};
        it = entries_.emplace(sprite.get(), e).first;
    }
    picture.texture = it->second.texture;
    if (it->second.owned && sprite->width() > 0 && sprite->height() > 0) {
        float w = float(sprite->width()), h = float(sprite->height());
        glm::vec4 r = sprite->rect();
        // Sprite rectangles count y up from the picture's bottom edge.
        picture.uv_min = {r.x / w, 1.0f - r.y / h};
        picture.uv_max = {(r.x + r.z) / w, 1.0f - (r.y + r.w) / h};
    }
    return picture;
}

void TextureCache::Prune() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            if (it->second.owned) glDeleteTextures(1, &it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace vantrel
