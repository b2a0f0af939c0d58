/*
 * Turns laid-out UI nodes into textured quads, triangles and glyphs on one shared sprite batch, in
 * screen pixels with y growing upward. Begin sets the GL state and projection, the draw methods
 * add shapes, and End flushes them, so drawing belongs between those two calls. DrawCanvases
 * collects the nodes and sends each enabled Image or Text to its own method, while FillRect and
 * Label need no node. The node list, angle list and text layout are members reused between calls,
 * so their contents last only until the next use.
 */
#include "platform/desktop/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/desktop/Fonts.h"
#include "platform/desktop/GlSpace.h"
#include "platform/desktop/SpriteBatch.h"
#include "platform/desktop/TextureCache.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace vantrel {

namespace {
// Maps a point in the rectangle linearly to the picture's part of its texture: a quarter of the
// way across a picture spanning u 0.5 to 0.7 gives u 0.55. A side of zero length yields the
// minimum coordinate instead of a division by zero.
glm::vec2 UvAt(glm::vec2 p, const UiRect& rect, glm::vec2 uv_min, glm::vec2 uv_max) {
    glm::vec2 size = rect.size();
    glm::vec2 t((size.x > 0 ? (p.x - rect.min.x) / size.x : 0),
                (size.y > 0 ? (p.y - rect.min.y) / size.y : 0));
    return uv_min + (uv_max - uv_min) * t;
}

// Where a block of this size sits in the rectangle for the anchor: its top left corner.
glm::vec2 BlockOrigin(const UiRect& rect, glm::vec2 block, TextAnchor anchor) {
    // Relies on TextAnchor being numbered row by row from the top left, three to a row: value 5
    // gives row 1, column 2, the middle right.
    int row = int(anchor) / 3, col = int(anchor) % 3;
    float x = col == 0 ? rect.min.x : col == 1 ? rect.center().x - block.x * 0.5f : rect.max.x - block.x;
    float y = row == 0 ? rect.max.y : row == 1 ? rect.center().y + block.y * 0.5f : rect.min.y + block.y;
    // Whole pixels keep glyph edges sharp.
    return {std::round(x), std::round(y)};
}
}  // namespace

void UiRenderer::Begin(glm::vec2 screen) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // DrawRadial's triangles change winding with the fill direction, so culling would drop one of
    // the two directions.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so that coverage adds up: 0.5 drawn over 0.5 leaves 0.75,
    // where the colour factors would leave 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    batch_.Begin(gl_space::ClipFromScreen(screen.x, screen.y));
}

void UiRenderer::End() {
    batch_.Flush();
}

void UiRenderer::DrawCanvases() {
    UiLayout::Collect(nodes_);
    // With no depth test, node order is paint order: a later node covers an earlier one.
    for (const UiNode& node : nodes_) {
        if (!node.object) continue;
        for (const auto& c : node.object->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* image = dynamic_cast<const Image*>(c.get()))
                DrawImage(*image, node);
            else if (auto* text = dynamic_cast<const Text*>(c.get()))
                DrawText(*text, node);
        }
    }
}

void UiRenderer::FillRect(const UiRect& rect, const Color& color) {
    // A plain colour is a tinted white texture, so fills use the same batch mode as pictures.
    batch_.Use(textures_.White(), SpriteMode::Texture);
    batch_.Rect(rect.min, rect.max, {0, 0}, {1, 1}, color);
}

void UiRenderer::Label(std::string_view text, const UiRect& rect, float pixel_size, TextAnchor anchor,
                       const Color& color, std::string_view font) {
    FontFace* face = fonts_.Get(font, pixel_size);
    if (!face) return;
    // The face may have another size than the one asked for, and the scale makes up the
    // difference: 30 pixels from a 24 pixel face gives 1.25.
    float scale = pixel_size / float(face->pixel_size());
    int col = int(anchor) % 3;
    layout_.Build(*face, text, scale, rect.size().x, col);
    layout_.Draw(batch_, glm::mat4(1.0f), BlockOrigin(rect, layout_.size(), anchor), color);
}

void UiRenderer::DrawImage(const Image& image, const UiNode& node) {
    const UiRect& rect = node.rect;
    Color color = image.DrawColor();
    if (color.a <= 0 || rect.size().x <= 0 || rect.size().y <= 0) return;
    const Asset<Sprite>& sprite = image.DrawSprite();
    TextureCache::Picture pic = textures_.Get(sprite.shared());
    batch_.Use(pic.texture, SpriteMode::Texture);
    if (image.type == ImageType::Filled) {
        if (image.fill_amount() <= 0) return;
        if (image.fill_method == FillMethod::Radial360) {
            // A full radial fill needs no fan and falls through to the whole-picture drawing
            // below.
            if (image.fill_amount() < 1) {
                DrawRadial(image, rect, pic.uv_min, pic.uv_max, color);
                return;
            }
        } else {
            UiRect shown = image.FilledRect(rect);
            // Coordinates are taken against the full rectangle, so a partial fill uncovers the
            // picture instead of squeezing it.
            batch_.Rect(shown.min, shown.max, UvAt(shown.min, rect, pic.uv_min, pic.uv_max),
                        UvAt(shown.max, rect, pic.uv_min, pic.uv_max), color);
            return;
        }
    }
    // A simple picture turned on its own object (a tutorial arrow pointing left or down) turns about its pivot.
    const glm::quat turn = image.transform().localRotation();
    // w is the cosine of half the angle, and either sign near 1 means no turn. Angles under about
    // 0.16 degrees take the plain rectangle below.
    if (std::abs(turn.w) < 1.0f - 1e-6f) {
        const glm::vec2 pivot = node.frame.origin;
        const glm::vec2 corners[4] = {rect.min, {rect.max.x, rect.min.y}, rect.max, {rect.min.x, rect.max.y}};
        glm::vec3 p[4];
        for (int i = 0; i < 4; ++i) p[i] = glm::vec3(pivot, 0.0f) + turn * glm::vec3(corners[i] - pivot, 0.0f);
        // A turn about x or y leaves the screen plane; dropping z flattens the picture back onto
        // it.
        for (glm::vec3& corner : p) corner.z = 0;
        const glm::vec2 uv[4] = {pic.uv_min, {pic.uv_max.x, pic.uv_min.y}, pic.uv_max, {pic.uv_min.x, pic.uv_max.y}};
        batch_.Quad(p, uv, color);
        return;
    }
    batch_.Rect(rect.min, rect.max, pic.uv_min, pic.uv_max, color);
}

// Draws the swept part as a fan of triangles around the centre. The angles are kept relative to
// the start, from 0 up to the sweep, so both directions share the same steps.
void UiRenderer::DrawRadial(const Image& image, const UiRect& rect, glm::vec2 uv_min, glm::vec2 uv_max,
                            const Color& color) {
    const float pi = std::numbers::pi_v<float>;
    // Start angles for origins bottom, right, top, left; a clockwise sweep turns toward lower angles.
    const float starts[4] = {-pi / 2, 0, pi / 2, pi};
    float start = starts[std::clamp(image.fill_origin, 0, 3)];
    float sweep = 2 * pi * std::clamp(image.fill_amount(), 0.0f, 1.0f);
    float dir = image.fill_clockwise ? -1.0f : 1.0f;
    glm::vec2 c = rect.center(), half = rect.size() * 0.5f;

    angles_.clear();
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) angles_.push_back(sweep * float(i) / float(steps));
    // The corners, so that the edge of the swept shape follows the rectangle exactly.
    for (float corner : {std::atan2(half.y, half.x), std::atan2(half.y, -half.x),
                         std::atan2(-half.y, -half.x), std::atan2(-half.y, half.x)}) {
        // Brings the corner into the same relative terms; adding two full turns keeps fmod's input
        // positive. For a square filled clockwise from the top, the top right corner lies at pi/4.
        // Only corners strictly inside the sweep are added.
        float rel = std::fmod((corner - start) * dir + 4 * pi, 2 * pi);
        if (rel > 0 && rel < sweep) angles_.push_back(rel);
    }
    // Corners were appended last, and neighbouring angles form the triangles, so the list must be
    // in order.
    std::sort(angles_.begin(), angles_.end());
    auto edge_point = [&](float rel) {
        float a = start + dir * rel;
        glm::vec2 d(std::cos(a), std::sin(a));
        // Distances along the ray to the vertical and horizontal sides; the nearer one is the
        // edge. A ray parallel to a side gets a huge distance, so the other side wins.
        float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f;
        float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f;
        return c + d * std::min(tx, ty);
    };
    glm::vec2 centre_uv = UvAt(c, rect, uv_min, uv_max);
    for (size_t i = 0; i + 1 < angles_.size(); ++i) {
        glm::vec2 a = edge_point(angles_[i]), b = edge_point(angles_[i + 1]);
        const glm::vec3 p[3] = {{c, 0}, {a, 0}, {b, 0}};
        const glm::vec2 uv[3] = {centre_uv, UvAt(a, rect, uv_min, uv_max), UvAt(b, rect, uv_min, uv_max)};
        batch_.Triangle(p, uv, color);
    }
}

void UiRenderer::DrawText(const Text& text, const UiNode& node) {
    Color color = text.DrawColor();
    if (color.a <= 0 || text.text.empty()) return;
    float pixels = float(text.font_size) * node.frame.scale.y;
    // Written as a negation so that a NaN size is refused too.
    if (!(pixels >= 1)) return;
    FontFace* face = fonts_.Get(text.font, pixels);
    if (!face) return;
    float scale = pixels / float(face->pixel_size());
    int col = int(text.alignment) % 3;
    layout_.Build(*face, text.text, scale, node.rect.size().x, col);
    // The block's size is known only after Build, so the origin has to be worked out here.
    glm::vec2 origin = BlockOrigin(node.rect, layout_.size(), text.alignment);
    if (text.shadow_color.a > 0) {
        Color shadow = text.shadow_color;
        // The shadow fades with its text: 0.5 under text at 0.4 gives 0.2. It is drawn first to
        // lie beneath the glyphs.
        shadow.a *= color.a;
        glm::vec2 offset = glm::round(text.shadow_offset * node.frame.scale);
        layout_.Draw(batch_, glm::mat4(1.0f), origin + offset, shadow);
    }
    layout_.Draw(batch_, glm::mat4(1.0f), origin, color);
}

}  // namespace vantrel
