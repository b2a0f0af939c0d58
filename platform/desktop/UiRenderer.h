#pragma once
// Draws the screen-space UI over the world: every shown image (colour, sprite, fill) and text of every
// canvas, back to front as the UI lays them out, in screen pixels. Overlays (adverts, dialogs) use its
// rectangles and labels too.
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/content/Fields.h"
#include "platform/desktop/TextLayout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextAnchor.h"
#include "platform/ui/UiLayout.h"

namespace vantrel {

class Fonts;
class Image;
class SpriteBatch;
class Text;
class TextureCache;

class UiRenderer {
public:
    UiRenderer(SpriteBatch& batch, TextureCache& textures, Fonts& fonts)
        : batch_(batch), textures_(textures), fonts_(fonts) {}

    // Starts drawing in screen pixels; blending on, depth off.
    void Begin(glm::vec2 screen);
    void DrawCanvases();
    void End();

    void FillRect(const UiRect& rect, const Color& color);
    void Label(std::string_view text, const UiRect& rect, float pixel_size, TextAnchor anchor,
               const Color& color, std::string_view font = {});

private:
    void DrawImage(const Image& image, const UiNode& node);
    void DrawRadial(const Image& image, const UiRect& rect, glm::vec2 uv_min, glm::vec2 uv_max,
                    const Color& color);
    void DrawText(const Text& text, const UiNode& node);

    SpriteBatch& batch_;
    TextureCache& textures_;
    Fonts& fonts_;
    std::vector<UiNode> nodes_;
    std::vector<float> angles_;
    TextLayout layout_;
};

}  // namespace vantrel
