#pragma once
// A label in a UI rectangle. Not a raycast target unless content says so: a caption over a button passes the
// press on to it, and a HUD label never swallows a touch meant for the controls beneath.
#include <string>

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

    void Visit(Fields& f) override;
};

}  // namespace vantrel
