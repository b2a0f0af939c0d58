#include "platform/desktop/TextLayout.h"

#include <algorithm>

#include <glm/vec4.hpp>

#include "platform/desktop/SpriteBatch.h"

namespace vantrel {

namespace {
// Malformed UTF-8 reads as U+FFFD, one per bad byte, so outside text never derails the layout.
void Decode(std::string_view s, std::vector<char32_t>& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        auto b = uint8_t(s[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1f) : extra == 2 ? (b & 0x0f) : (b & 0x07);
        bool ok = extra >= 0 && i + size_t(extra) < s.size() + (extra == 0 ? 1 : 0);
        for (int k = 1; ok && k <= extra; ++k) {
            auto n = uint8_t(s[i + size_t(k)]);
            if ((n >> 6) != 2) ok = false;
            c = (c << 6) | (n & 0x3f);
        }
        if (!ok || c > 0x10ffff) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        out.push_back(c);
        i += size_t(extra) + 1;
    }
}
}  // namespace

void TextLayout::Build(FontFace& face, std::string_view utf8, float scale, float max_width, int align) {
    face_ = &face;
    scale_ = scale;
    glyphs_.clear();
    lines_.clear();
    Decode(utf8, chars_);
    float line_h = face.line_height() * scale;
    float pen = 0;
    size_t line_start = 0;
    // The last place the line may break: the first glyph after a space, the pen there and before the space.
    bool has_break = false;
    size_t break_glyph = 0;
    float break_pen = 0, break_width = 0;
    auto end_line = [&](size_t end, float width) {
        lines_.push_back({line_start, end - line_start, width});
        line_start = end;
        has_break = false;
    };
    for (char32_t c : chars_) {
        if (c == '\r') continue;
        if (c == '\n') {
            end_line(glyphs_.size(), pen);
            pen = 0;
            continue;
        }
        if (c == '\t') c = ' ';
        const Glyph& g = face.Get(c);
        float advance = g.advance * scale;
        if (c == ' ') {
            has_break = true;
            break_width = pen;
            pen += advance;
            break_glyph = glyphs_.size();
            break_pen = pen;
            continue;
        }
        if (max_width > 0 && pen + advance > max_width + 0.01f && pen > 0) {
            if (has_break && break_glyph > line_start) {
                // The word that does not fit moves to a new line.
                end_line(break_glyph, break_width);
                for (size_t k = break_glyph; k < glyphs_.size(); ++k) glyphs_[k].min.x -= break_pen;
                pen -= break_pen;
            } else {
                // One word wider than the box breaks between characters.
                end_line(glyphs_.size(), pen);
                pen = 0;
            }
        }
        glyphs_.push_back({&g, glm::vec2(pen + g.bearing.x * scale, (g.bearing.y - g.size.y) * scale)});
        pen += advance;
    }
    end_line(glyphs_.size(), pen);

    float width = 0;
    for (const Line& l : lines_) width = std::max(width, l.width);
    size_ = {width, line_h * float(lines_.size())};
    // Baselines down from the top, then each line moved for its alignment.
    for (size_t li = 0; li < lines_.size(); ++li) {
        const Line& l = lines_[li];
        float baseline = -(face.ascender() * scale + line_h * float(li));
        float dx = align == 1 ? (width - l.width) * 0.5f : align == 2 ? width - l.width : 0.0f;
        for (size_t k = l.first; k < l.first + l.count; ++k) glyphs_[k].min += glm::vec2(dx, baseline);
    }
}

void TextLayout::Draw(SpriteBatch& batch, const glm::mat4& matrix, glm::vec2 offset,
                      const Color& color) const {
    if (!face_) return;
    for (const Placed& p : glyphs_) {
        const Glyph& g = *p.glyph;
        if (g.size.x <= 0 || !g.texture) continue;
        // Faces share glyph pages: a text changes page only when a page fills.
        batch.Use(g.texture, SpriteMode::Glyph);
        glm::vec2 a = offset + p.min, b = a + g.size * scale_;
        glm::vec3 corners[4];
        const glm::vec2 flat[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
        for (int i = 0; i < 4; ++i) corners[i] = glm::vec3(matrix * glm::vec4(flat[i], 0.0f, 1.0f));
        // The bitmap's top row is at uv_min.y.
        const glm::vec2 uv[4] = {{g.uv_min.x, g.uv_max.y},
                                 {g.uv_max.x, g.uv_max.y},
                                 {g.uv_max.x, g.uv_min.y},
                                 {g.uv_min.x, g.uv_min.y}};
        batch.Quad(corners, uv, color);
    }
}

}  // namespace vantrel
