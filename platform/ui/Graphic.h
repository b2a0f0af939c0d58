#pragma once
// Something a canvas draws (an image, a text): its colour, and whether pointers can hit it. The look a
// selectable gives it (pressed, disabled) arrives as a tint that multiplies the colour.
#include "platform/content/Fields.h"
#include "platform/scene/Component.h"

namespace vantrel {

class Graphic : public Component {
public:
    Color color = Color::White();
    // Only raycast targets catch presses; the others let them through to what is beneath.
    bool raycast_target = true;

    void Visit(Fields& f) override;

    // Colour times the selectable's tint: what the renderer draws.
    Color DrawColor() const;
    Color tint() const { return tint_; }
    void SetTint(Color tint) { tint_ = tint; }

private:
    Color tint_ = Color::White();
};

}  // namespace vantrel
