/*
 * Counts the fingers holding a widget and turns that count, with the widget's flags, into a tint
 * and an override sprite on a target graphic. Pointer down and up change the count and refresh the
 * look at once. Enabling joins the UiSystem list; disabling leaves it and forgets the presses.
 */
#include "platform/ui/Selectable.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiSystem.h"

VANTREL_ENUM_NAMES(vantrel::SelectableTransition, "None", "ColorTint", "SpriteSwap");

namespace vantrel {

void ColorBlock::Visit(Fields& f) {
    f("normal", normal);
    f("pressed", pressed);
    f("disabled", disabled);
}

void Selectable::Visit(Fields& f) {
    f("interactable", interactable);
    f("transition", transition);
    f("colors", colors);
    f("pressed_sprite", pressed_sprite);
    f("disabled_sprite", disabled_sprite);
    f("target_graphic", target_graphic);
}

namespace {
constexpr Color HighlightTint{1.0f, 0.82f, 0.4f, 1.0f};
}  // namespace

// The order is a priority: not interactable hides a press, and a press hides the focus. Unlike
// IsInteractable(), this does not ask whether the component is enabled.
Selectable::State Selectable::state() const {
    if (!interactable) return State::Disabled;
    if (pressed()) return State::Pressed;
    return highlighted ? State::Highlighted : State::Normal;
}

Graphic* Selectable::Target() const {
    if (Graphic* g = target_graphic.get()) return g;
    if (Graphic* g = own_graphic_.get()) return g;
    // Reached only while no graphic is remembered, so an object without one is searched again on
    // each call.
    Graphic* g = GetComponent<Graphic>();
    own_graphic_ = g;
    return g;
}

void Selectable::RefreshLook() {
    Graphic* g = Target();
    if (!g) return;
    State s = state();
    // White also clears a tint left by ColorTint once the transition has been changed to another
    // kind.
    Color tint = Color::White();
    if (transition == SelectableTransition::ColorTint)
        tint = s == State::Disabled ? colors.disabled : s == State::Pressed ? colors.pressed : colors.normal;
    // Whatever the transition, the pad's focus must show.
    if (s == State::Highlighted) tint = Color{tint.r * HighlightTint.r, tint.g * HighlightTint.g, tint.b * HighlightTint.b, tint.a};
    g->SetTint(tint);
    // looked_image_ is a plain pointer to this same graphic, so the two must change together, and
    // the cast runs only when the graphic differs.
    if (looked_at_.get() != g) {
        looked_at_ = g;
        looked_image_ = dynamic_cast<Image*>(g);
    }
    if (Image* image = looked_image_) {
        static const Asset<Sprite> none;
        // Every case but a swapped state hands over the empty asset, so the pressed sprite does
        // not stay after the finger lifts.
        const Asset<Sprite>& swap = transition != SelectableTransition::SpriteSwap ? none
                                    : s == State::Disabled                         ? disabled_sprite
                                    : s == State::Pressed                          ? pressed_sprite
                                                                                   : none;
        image->SetOverrideSprite(swap);
    }
}

bool Selectable::OnPointerDown(const PointerEvent&) {
    if (!IsInteractable()) return false;
    ++presses_;
    RefreshLook();
    return true;
}

bool Selectable::OnPointerUp(const PointerEvent&) {
    // A press made before the widget was switched off or made non-interactable still lifts.
    if (presses_ == 0) return false;
    // A count, not a flag: with two fingers down, the first lift leaves 1 and the widget still
    // looks pressed.
    --presses_;
    RefreshLook();
    return IsInteractable();
}

void Selectable::EngineEnable() {
    UiSystem::Get().selectables.Add(this, live_slot_);
    RefreshLook();
}

void Selectable::EngineDisable() {
    // A finger still down now lifts later to a count of 0 and is ignored, so the widget does not
    // come back looking pressed.
    presses_ = 0;
    live_slot_.Leave();
}

}  // namespace vantrel
