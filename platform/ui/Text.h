#pragma once
// A label in a UI rectangle. Not a raycast target unless content says so: a caption over a button passes the
// press on to it, and a HUD label never swallows a touch meant for the controls beneath.
#include <string>

#include <glm/vec2.hpp>

#include "platform/ui/Graphic.h"
#include "platform/ui/TextAnchor.h"

namespace vantrel {

class Text : public Graphic {
public:
    Text() { raycast_target = false; }

    std::string text;
    // A font of content/fonts by name; empty is the game's default font.
    std::string font;
    int font_size = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    // A copy drawn beneath, offset in canvas units, keeps a HUD label readable over a bright sky or snow.
    // Its alpha follows the text's, so a fading label takes its shadow with it. Clear draws none.
    Color shadow_color = Color::Clear();
    glm::vec2 shadow_offset{3.0f, -3.0f};

    void Visit(Fields& f) override;
};

}  // namespace vantrel
