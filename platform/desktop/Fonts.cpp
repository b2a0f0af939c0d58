/*
 * Turns font files into glyph textures, on demand. Fonts::Get() picks a face by name and rounded
 * size, reading the file through Bytes() and falling back to the default font. FontFace::Get()
 * renders a character with FreeType at its first use and uploads it into a page that PlaceGlyph()
 * provides, shared by the faces. Files, faces and glyphs are cached, and glyph work needs a
 * current GL context. Dropping the faces makes earlier FontFace pointers invalid.
 */
#include "platform/desktop/Fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/content/Content.h"

namespace vantrel {

namespace {
constexpr int MinPixels = 4;
constexpr int MaxPixels = 160;
}  // namespace

FontFace::~FontFace() {
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

// The result is cached whatever happens: a character that fails to load or finds no room stays
// undrawn until the face is dropped.
const Glyph& FontFace::Get(char32_t c) {
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    auto face = static_cast<FT_Face>(face_);
    if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER) == 0) {
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        int w = int(bm.width), h = int(bm.rows);
        // FreeType counts advances in 1/64 pixel: 640 is 10 pixels.
        g.advance = float(slot->advance.x) / 64.0f;
        g.bearing = {float(slot->bitmap_left), float(slot->bitmap_top)};
        // A space has an advance but no bitmap, so it takes no room on a page.
        if (w > 0 && h > 0) {
            if (auto at = fonts_->PlaceGlyph(w, h)) {
                std::vector<unsigned char> rows(size_t(w) * size_t(h));
                // Copied row by row because the bitmap's pitch can be wider than w, while the
                // upload expects tightly packed rows.
                for (int y = 0; y < h; ++y)
                    std::copy_n(bm.buffer + std::ptrdiff_t(y) * bm.pitch, w,
                                rows.begin() + std::ptrdiff_t(y) * w);
                glBindTexture(GL_TEXTURE_2D, at->texture);
                // With the default alignment of 4, a 13-pixel row would be read as 16 bytes and
                // the glyph would come out skewed.
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexSubImage2D(GL_TEXTURE_2D, 0, at->x, at->y, w, h, GL_RED, GL_UNSIGNED_BYTE, rows.data());
                g.size = {float(w), float(h)};
                float page = float(Fonts::GlyphPageSize);
                g.uv_min = {float(at->x) / page, float(at->y) / page};
                g.uv_max = {float(at->x + w) / page, float(at->y + h) / page};
                g.texture = at->texture;
            } else {
                // Only text in a great many different characters and sizes gets here.
                if (!full_warned_)
                    Log::Warning(
                        Str("Font glyph pages full at ", pixel_size_, " px; some characters are not drawn"));
                full_warned_ = true;
            }
        }
    }
    return glyphs_.emplace(c, g).first->second;
}

Fonts::~Fonts() {
    // Faces go before the library, because FT_Done_FreeType() frees the faces left in it and
    // FT_Done_Face() would then run on freed memory. The font bytes are members, so they outlast
    // both.
    faces_.clear();
    DeletePages();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// The textures died with their context, so the names are dropped without glDeleteTextures(), which
// could hit new textures with the same numbers. The font files stay loaded, and faces are made
// again on request.
void Fonts::ContextLost() {
    aliases_.clear();
    faces_.clear();
    pages_.clear();
    packer_.Clear();
}

void Fonts::DropFaces() {
    // Aliases point at faces owned by faces_, so the two are emptied together.
    aliases_.clear();
    faces_.clear();
    DeletePages();
}

void Fonts::DeletePages() {
    if (!pages_.empty()) glDeleteTextures(GLsizei(pages_.size()), pages_.data());
    pages_.clear();
    // The packer's page numbers index pages_, so both must start over at once.
    packer_.Clear();
}

std::optional<Fonts::GlyphPlace> Fonts::PlaceGlyph(int w, int h) {
    auto place = packer_.Add(w, h);
    if (!place) return std::nullopt;
    // Creates textures until the packer's page number is a valid index.
    while (int(pages_.size()) <= place->page) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Texels without data would be undefined, and linear filtering at a glyph's edge can read
        // them.
        std::vector<unsigned char> clear(size_t(GlyphPageSize) * size_t(GlyphPageSize), 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphPageSize, GlyphPageSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     clear.data());
        // The default minifying filter wants mipmaps; without them the texture would be incomplete
        // and not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        pages_.push_back(texture);
    }
    return GlyphPlace{pages_[size_t(place->page)], place->x, place->y};
}

bool Fonts::Init() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        Log::Error("Fonts: FreeType does not start");
        return false;
    }
    library_ = lib;
    // Loaded right away, so a missing default font fails at startup and not at the first text.
    if (!Bytes(std::string(DefaultFont))) {
        Log::Error(Str("Fonts: the default font fonts/", DefaultFont, ".ttf is missing or unreadable in ",
                       Content::Root()));
        return false;
    }
    return true;
}

// Maps a size to the one its face is made at: 29 becomes 31 / 4 * 4 = 28, and 30 becomes 32.
// Infinity and NaN become 14, as they cannot be rounded to an integer.
int Fonts::BucketSize(float pixel_size) {
    int px = std::isfinite(pixel_size) ? int(std::lround(pixel_size)) : 14;
    px = std::clamp(px, MinPixels, MaxPixels);
    // Exact small sizes keep small text crisp; large ones share faces in steps of 4 to bound their number.
    return px <= 24 ? px : (px + 2) / 4 * 4;
}

// Null for a missing or empty file, and that is cached too, so the read and the warning happen
// once per name. The bytes sit behind a unique_ptr, so their address holds while the map grows.
const std::vector<unsigned char>* Fonts::Bytes(const std::string& name) {
    auto it = files_.find(name);
    if (it != files_.end()) return it->second.get();
    auto bytes = Content::ReadBytes("fonts/" + name + ".ttf");
    std::unique_ptr<std::vector<unsigned char>> kept;
    if (bytes && !bytes->empty())
        kept = std::make_unique<std::vector<unsigned char>>(std::move(*bytes));
    else if (name != DefaultFont)
        Log::Warning(Str("Font '", name, "': no fonts/", name, ".ttf; the default font is used"));
    return files_.emplace(name, std::move(kept)).first->second.get();
}

FontFace* Fonts::Get(std::string_view name, float pixel_size) {
    std::string font(name.empty() ? DefaultFont : name);
    int px = BucketSize(pixel_size);
    auto key = std::make_pair(font, px);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
    if (auto it = aliases_.find(key); it != aliases_.end()) return it->second;

    const std::vector<unsigned char>* bytes = Bytes(font);
    FT_Face face = nullptr;
    // FreeType does not copy this memory; the bytes must live as long as the face, which is why
    // files_ keeps them.
    if (bytes && FT_New_Memory_Face(static_cast<FT_Library>(library_), bytes->data(), FT_Long(bytes->size()),
                                    0, &face) != 0) {
        Log::Warning(Str("Font '", font, "': not a font FreeType reads; the default font is used"));
        face = nullptr;
    }
    if (!face) {
        // Remember the fallback under this name, so the warning comes once.
        FontFace* fallback = font == DefaultFont ? nullptr : Get(DefaultFont, float(px));
        // The bucketed size maps to itself (28 gives 30 / 4 * 4 = 28), so the fallback has the
        // size asked for.
        if (fallback) aliases_.emplace(key, fallback);
        // Null when the default font itself cannot be used, which also ends the recursion.
        return fallback;
    }
    // A width of 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
    auto f = std::unique_ptr<FontFace>(new FontFace());
    f->fonts_ = this;
    f->face_ = face;
    f->pixel_size_ = px;
    f->ascender_ = float(face->size->metrics.ascender) / 64.0f;
    f->line_height_ = float(face->size->metrics.height) / 64.0f;
    return faces_.emplace(key, std::move(f)).first->second.get();
}

}  // namespace vantrel
