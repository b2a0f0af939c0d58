/*
 * Turns sprites into a GL texture and texture coordinates, loading each picture on the first Get
 * that asks for it. Load gives run-time pixels a texture of their own, and puts decoded files on
 * an atlas page or, when the packer finds no place, in their own texture too. Entries hold sprites
 * weakly, so Prune, or a Get that meets a reused address, frees what dead sprites left through
 * Forget. Init comes before the first Get and again after ContextLost, and a GL context must be
 * current for whatever uploads or deletes.
 */
#include "platform/desktop/TextureCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>

#include "platform/base/ImageCheck.h"
#include "platform/base/Log.h"
#include "platform/content/Content.h"

namespace vantrel {

TextureCache::~TextureCache() {
    // An entry that is not owned may hold the placeholder's name, which many entries can share and
    // which is deleted once below.
    for (auto& [key, e] : entries_)
        if (e.owned) glDeleteTextures(1, &e.texture);
    for (Page& p : pages_)
        if (p.texture) glDeleteTextures(1, &p.texture);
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
    // Only while the packer has no pages: after a context loss the entries keep their places, and
    // a new packer would not know them.
    if (packer_.pages() == 0) {
        GLint most = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
        // Each side is limited on its own: a GPU limit of 1024 gives pages of 1024 by 1024.
        if (most > 0 && (most < PageWidth || most < PageHeight))
            packer_ = AtlasPacker(std::min(most, PageWidth), std::min(most, PageHeight), Padding, MaxPages);
    }
    return white_ && placeholder_;
}

GLuint TextureCache::Upload(int width, int height, const unsigned char* rgba, bool smooth) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    // No mipmaps are made, so the filter must be set: GL's default for shrinking expects them and
    // would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

bool TextureCache::Decode(const Sprite& sprite, Pixels& out) {
    auto bytes = Content::ReadBytes(sprite.path());
    if (!bytes) {
        Log::Warning(Str("Sprite '", sprite.AssetName(), "': cannot read ", sprite.path(),
                         "; drawn as a placeholder"));
        return false;
    }
    // A damaged file can keep the decoder busy forever, so it never sees one whose structure is wrong.
    const ImageCheck check = CheckImage(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), kMaxSpritePixels);
    if (!check.ok()) {
        Log::Warning(Str("Sprite '", sprite.AssetName(), "': ", sprite.path(), " does not decode (",
                         check.error, "); drawn as a placeholder"));
        return false;
    }
    // The stream reads straight from bytes, which must outlive the decoding. The 1 passed below
    // makes SDL_image close the stream, on failure too.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
    SDL_Surface* decoded = rw ? IMG_LoadTyped_RW(rw, 1, check.type) : nullptr;
    if (!decoded) {
        Log::Warning(Str("Sprite '", sprite.AssetName(), "': ", sprite.path(), " does not decode (",
                         IMG_GetError(), "); drawn as a placeholder"));
        return false;
    }
    // RGBA32 means the bytes R, G, B, A in memory order on any machine, which is what Upload hands
    // to GL.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) return false;
    // Rows packed tightly, top row first: texture coordinate v = 0 is the picture's top edge.
    out.width = rgba->w, out.height = rgba->h;
    out.rgba.resize(size_t(rgba->w) * size_t(rgba->h) * 4);
    SDL_LockSurface(rgba);
    // Copied row by row, since a surface's pitch may be wider than its pixels.
    for (int y = 0; y < rgba->h; ++y)
        SDL_memcpy(&out.rgba[size_t(y) * size_t(rgba->w) * 4],
                   static_cast<unsigned char*>(rgba->pixels) + y * rgba->pitch, size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool TextureCache::UploadToPage(Entry& e, const Pixels& pixels) {
    // The place was reserved for e.size. If the file changed size since then, writing it here
    // could cover a neighbour, so Load finds it another place.
    if (pixels.width != e.size.x || pixels.height != e.size.y) return false;
    Page& page = pages_[size_t(e.page)];
    if (!page.texture) {
        // Cleared, so what lies between pictures is the same on every GPU.
        const std::vector<unsigned char> clear(
            size_t(packer_.page_width()) * size_t(packer_.page_height()) * 4, 0);
        page.texture = Upload(packer_.page_width(), packer_.page_height(), clear.data(), true);
    }
    // The picture with its edge pixels repeated into the margin: smooth filtering at the edge then reads what
    // clamping to the edge of a texture of its own would.
    const int pad = packer_.padding(), w = pixels.width, h = pixels.height;
    // With w 10 and a margin of 2 the padded row is 14 wide: x 0 to 2 read source column 0, and x
    // 11 to 13 read column 9.
    const int sw = w + 2 * pad, sh = h + 2 * pad;
    staging_.resize(size_t(sw) * size_t(sh) * 4);
    for (int y = 0; y < sh; ++y) {
        const int sy = std::clamp(y - pad, 0, h - 1);
        const unsigned char* row = &pixels.rgba[size_t(sy) * size_t(w) * 4];
        unsigned char* dst = &staging_[size_t(y) * size_t(sw) * 4];
        for (int x = 0; x < sw; ++x) {
            const int sx = std::clamp(x - pad, 0, w - 1);
            std::copy_n(row + size_t(sx) * 4, 4, dst + size_t(x) * 4);
        }
    }
    glBindTexture(GL_TEXTURE_2D, page.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // e.at is the corner of the picture itself, so the upload starts one margin before it on both
    // axes.
    glTexSubImage2D(GL_TEXTURE_2D, 0, e.at.x - pad, e.at.y - pad, sw, sh, GL_RGBA, GL_UNSIGNED_BYTE,
                    staging_.data());
    e.uploaded = true;
    return true;
}

void TextureCache::Load(const Sprite& sprite, Entry& e) {
    // The entry stays with no page and no texture. Get then gives it the placeholder and, as the
    // entry exists, does not try to load it again on every draw.
    if (sprite.missing()) return;
    if (const RgbaImage* pixels = sprite.pixels()) {
        e.texture = Upload(pixels->width, pixels->height, pixels->rgba.data(), true);
        e.owned = e.texture != 0;
        return;
    }
    Pixels decoded;
    if (!Decode(sprite, decoded)) {
        // The picture had a place before the context loss but no longer decodes, so the place is
        // given up and the placeholder takes over.
        if (e.page >= 0) Forget(e);
        return;
    }
    if (e.page >= 0) {
        // Back after a context loss, in its old place, so the picture comes out exactly as before.
        if (UploadToPage(e, decoded)) return;
        Forget(e);
    }
    if (auto place = packer_.Add(decoded.width, decoded.height)) {
        e.page = place->page;
        e.at = {place->x, place->y};
        e.size = {decoded.width, decoded.height};
        if (int(pages_.size()) <= e.page) pages_.resize(size_t(e.page) + 1);
        ++pages_[size_t(e.page)].pictures;
        // The size was just taken from these pixels, so the size check cannot refuse them.
        UploadToPage(e, decoded);
        return;
    }
    e.texture = Upload(decoded.width, decoded.height, decoded.rgba.data(), true);
    e.owned = e.texture != 0;
}

void TextureCache::Forget(Entry& e) {
    if (e.owned) glDeleteTextures(1, &e.texture);
    e.texture = 0;
    e.owned = false;
    if (e.page >= 0 && e.page < int(pages_.size())) {
        Page& page = pages_[size_t(e.page)];
        // The place of a picture that went stays empty until its page holds none.
        if (--page.pictures <= 0) {
            // The last picture has left: the texture goes and the packer may fill the page from
            // the start again. The next upload to this page makes a fresh, cleared texture.
            if (page.texture) glDeleteTextures(1, &page.texture);
            page = Page{};
            packer_.ClearPage(e.page);
        }
    }
    e.page = -1;
    e.uploaded = false;
}

void TextureCache::ContextLost() {
    // First, so that letting go of a page below deletes no name of the new context.
    for (Page& p : pages_) p.texture = 0;
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& e = it->second;
        // Only live atlas pictures stay, marked for Get to upload again. Dead ones give up their
        // place, and entries with their own texture or the placeholder are dropped, so a live
        // sprite among them loads anew.
        if (e.page >= 0 && !e.source.expired()) {
            e.uploaded = false;
            ++it;
        } else {
            if (e.page >= 0) Forget(e);
            it = entries_.erase(it);
        }
    }
    white_ = placeholder_ = 0;
}

TextureCache::Picture TextureCache::Get(const std::shared_ptr<const Sprite>& sprite) {
    Picture picture;
    if (!sprite) {
        picture.texture = white_;
        return picture;
    }
    auto it = entries_.find(sprite.get());
    // The key is a bare address, which a new sprite can take over from a dead one. The expired
    // weak pointer tells them apart, so the old picture is not shown for the new sprite.
    if (it != entries_.end() && it->second.source.expired()) {
        Forget(it->second);
        entries_.erase(it);
        it = entries_.end();
    }
    if (it == entries_.end()) {
        it = entries_.emplace(sprite.get(), Entry{}).first;
        it->second.source = sprite;
        Load(*sprite, it->second);
    } else if (it->second.page >= 0 && !it->second.uploaded) {
        Load(*sprite, it->second);
    }
    Entry& e = it->second;
    // owned stays false, so Forget does not delete the shared placeholder with this entry.
    if (e.page < 0 && e.texture == 0) e.texture = placeholder_;
    // Without a size to scale by, or with the placeholder, the whole texture is used through the
    // default coordinates.
    if (sprite->width() <= 0 || sprite->height() <= 0 || (e.page < 0 && !e.owned)) {
        picture.texture = e.texture;
        return picture;
    }
    // The rectangle is x, y, width, height. For a picture 100 high and (10, 20, 30, 40), lo
    // becomes (10, 80) and hi (40, 40), so uv_min.y ends up above uv_max.y.
    glm::vec4 r = sprite->rect();
    // Sprite rectangles count y up from the picture's bottom edge; texture rows run down from its top.
    glm::vec2 lo(r.x, float(sprite->height()) - r.y), hi(r.x + r.z, float(sprite->height()) - (r.y + r.w));
    if (e.page >= 0) {
        glm::vec2 page(float(packer_.page_width()), float(packer_.page_height()));
        glm::vec2 at(e.at);
        picture.texture = pages_[size_t(e.page)].texture;
        picture.uv_min = (at + lo) / page;
        picture.uv_max = (at + hi) / page;
    } else {
        float w = float(sprite->width()), h = float(sprite->height());
        picture.texture = e.texture;
        // The same flip as fractions of the sprite's own size: with height 100, y 20 and rectangle
        // height 40, v runs from 0.8 to 0.4.
        picture.uv_min = {r.x / w, 1.0f - r.y / h};
        picture.uv_max = {(r.x + r.z) / w, 1.0f - (r.y + r.w) / h};
    }
    return picture;
}

void TextureCache::Prune() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            // Must come before the erase, which would only drop the texture name and leave the
            // page's picture count too high.
            Forget(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace vantrel
