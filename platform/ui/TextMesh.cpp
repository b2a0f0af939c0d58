/*
 * Describes world text to content and keeps it in UiSystem's list while enabled; layout and
 * drawing are left to whoever walks Live().
 */
#include "platform/ui/TextMesh.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/ui/UiSystem.h"

VANTREL_ENUM_NAMES(vantrel::TextAlignment, "Left", "Center", "Right");

namespace vantrel {

VANTREL_COMPONENT(TextMesh);

void TextMesh::Visit(Fields& f) {
    f("text", text);
    f("font", font);
    f("font_size", font_size);
    f("character_size", character_size);
    f("anchor", anchor);
    f("alignment", alignment);
    f("color", color);
    f("outline_color", outline_color);
    f("sorting_order", sorting_order);
}

const TrackedList<TextMesh>& TextMesh::Live() {
    return UiSystem::Get().text_meshes;
}
void TextMesh::EngineEnable() {
    UiSystem::Get().text_meshes.Add(this, live_slot_);
}
void TextMesh::EngineDisable() {
    // The slot handed to Add() is enough to leave the list, so UiSystem is not asked again.
    live_slot_.Leave();
}

}  // namespace vantrel
