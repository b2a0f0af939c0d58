/*
 * Lists a label's content fields after those of Graphic, whose Visit() is called explicitly
 * because this override replaces it.
 */
#include "platform/ui/Text.h"

#include "platform/content/ComponentRegistry.h"

namespace vantrel {

VANTREL_COMPONENT(Text);

void Text::Visit(Fields& f) {
    Graphic::Visit(f);
    f("text", text);
    f("font", font);
    f("font_size", font_size);
    f("alignment", alignment);
    f("shadow_color", shadow_color);
    f("shadow_offset", shadow_offset);
}

}  // namespace vantrel
