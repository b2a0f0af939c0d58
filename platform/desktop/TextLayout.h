#pragma once
// Lays a text out in lines of glyphs from a font face: breaks at newlines and, given a width, between words;
// aligns each line left, centre or right. Positions are in output units (face pixels times a scale) with the
// block's top left corner at the origin and +Y up. Its lists are reused, so laying out every frame allocates
// nothing once they have grown.
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "platform/content/Fields.h"
#include "platform/desktop/Fonts.h"

namespace vantrel {

class SpriteBatch;

class TextLayout {
public:
    // 0 left, 1 centre, 2 right.
    void Build(FontFace& face, std::string_view utf8, float scale, float max_width, int align);
    // Draws the glyphs, each corner moved by the matrix (the block's origin at `offset` before it).
    void Draw(SpriteBatch& batch, const glm::mat4& matrix, glm::vec2 offset, const Color& color) const;

    glm::vec2 size() const { return size_; }

private:
    struct Placed {
        const Glyph* glyph;
        glm::vec2 min;  // bottom left of the bitmap
    };
    struct Line {
        size_t first, count;
        float width;
    };
    FontFace* face_ = nullptr;
    float scale_ = 1.0f;
    glm::vec2 size_{0.0f};
    std::vector<char32_t> chars_;
    std::vector<Placed> glyphs_;
    std::vector<Line> lines_;
};

}  // namespace vantrel
