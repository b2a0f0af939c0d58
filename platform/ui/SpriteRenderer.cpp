/*
 * Describes a world sprite's fields to content and keeps the component in UiSystem's list from
 * EngineEnable() to EngineDisable(), which is where Live() lets the renderer find it.
 */
#include "platform/ui/SpriteRenderer.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/ui/UiSystem.h"

namespace vantrel {

VANTREL_COMPONENT(SpriteRenderer);

void SpriteRenderer::Visit(Fields& f) {
    f("sprite", sprite);
    f("color", color);
    f("flip_x", flip_x);
    f("flip_y", flip_y);
    f("sorting_order", sorting_order);
}

const TrackedList<SpriteRenderer>& SpriteRenderer::Live() {
    return UiSystem::Get().sprite_renderers;
}
void SpriteRenderer::EngineEnable() {
    UiSystem::Get().sprite_renderers.Add(this, live_slot_);
}
void SpriteRenderer::EngineDisable() {
    live_slot_.Leave();
}

}  // namespace vantrel
