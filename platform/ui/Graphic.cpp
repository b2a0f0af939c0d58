/*
 * Multiplies colour and tint channel by channel, alpha included, leaving the content's colour
 * unchanged.
 */
#include "platform/ui/Graphic.h"

namespace vantrel {

void Graphic::Visit(Fields& f) {
    f("color", color);
    f("raycast_target", raycast_target);
}

Color Graphic::DrawColor() const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

}  // namespace vantrel
