#pragma once
// Fonts of content/fonts (TrueType, rasterised with FreeType): one face per font and pixel size, whose glyphs
// are drawn the first time text needs them into coverage pages that every face shares, so text in several
// fonts and sizes draws from one texture.
#include <GLES3/gl3.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/desktop/AtlasPacker.h"

namespace vantrel {

class Fonts;

struct Glyph {
    // Pixels of the face: the bitmap's size, its offset from the pen (x right, y up to its top) and the
    // advance.
    glm::vec2 size{0.0f};
    glm::vec2 bearing{0.0f};
    float advance = 0.0f;
    glm::vec2 uv_min{0.0f};  // top left of the bitmap in the texture
    glm::vec2 uv_max{0.0f};
    GLuint texture = 0;  // the glyph page; 0 when nothing is drawn
};

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    int pixel_size() const { return pixel_size_; }
    float ascender() const { return ascender_; }
    float line_height() const { return line_height_; }
    // Rasterised on first use; a character the font lacks gives the font's missing-glyph box.
    const Glyph& Get(char32_t c);

private:
    friend class Fonts;
    FontFace() = default;
    Fonts* fonts_ = nullptr;
    void* face_ = nullptr;  // FT_Face, kept out of this header
    int pixel_size_ = 0;
    float ascender_ = 0, line_height_ = 0;
    bool full_warned_ = false;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

class Fonts {
public:
    // The font used when a text names none (or one that is not there).
    static constexpr std::string_view DefaultFont = "DejaVuSans";

    Fonts() = default;
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // False, with an error line, when FreeType or the default font cannot be had.
    bool Init();
    // The face nearest the size of the named font, else of the default font; never null after Init.
    FontFace* Get(std::string_view name, float pixel_size);
    static int BucketSize(float pixel_size);
    // The GL context went with every glyph page: the faces go (their pages forgotten, not deleted) and are
    // made again, with new pages, as text needs them.
    void ContextLost();
    // Memory is short: every face and the glyph pages go, to be made again as text needs them.
    void DropFaces();
    static constexpr int GlyphPageSize = 1024;
    static constexpr int MaxGlyphPages = 8;

private:
    friend class FontFace;
    struct GlyphPlace {
        GLuint texture = 0;
        int x = 0, y = 0;
    };
    // Room for a bitmap of this size on a glyph page, a new page when they are full; none past the last.
    std::optional<GlyphPlace> PlaceGlyph(int w, int h);
    void DeletePages();

    const std::vector<unsigned char>* Bytes(const std::string& name);
    void* library_ = nullptr;  // FT_Library
    std::map<std::string, std::unique_ptr<std::vector<unsigned char>>, std::less<>> files_;
    std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>> faces_;
    // Sizes of fonts that would not load, answered by the default font.
    std::map<std::pair<std::string, int>, FontFace*> aliases_;
    // Every face's glyphs, with a pixel of nothing around each so smooth filtering stays inside it.
    AtlasPacker packer_{GlyphPageSize, GlyphPageSize, 1, MaxGlyphPages};
    std::vector<GLuint> pages_;
};

}  // namespace vantrel
