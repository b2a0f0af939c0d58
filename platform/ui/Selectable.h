#pragma once
// The shared part of widgets a finger works (buttons, sliders, input fields): whether they take input, and
// the look of their states (normal, pressed, disabled), written into a target graphic for the renderer.
#include "platform/base/TrackedList.h"
#include "platform/content/Fields.h"
#include "platform/scene/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/Sprite.h"

namespace vantrel {

enum class SelectableTransition { None, ColorTint, SpriteSwap };

struct ColorBlock {
    Color normal = Color::White();
    Color pressed{0.784f, 0.784f, 0.784f, 1.0f};
    Color disabled{0.784f, 0.784f, 0.784f, 0.502f};
    void Visit(Fields& f);
};

class Image;

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    SelectableTransition transition = SelectableTransition::ColorTint;
    ColorBlock colors;
    Asset<Sprite> pressed_sprite;
    Asset<Sprite> disabled_sprite;
    // The graphic whose look follows the state; empty means a graphic on this object.
    Ref<Graphic> target_graphic;

    enum class State { Normal, Pressed, Disabled, Highlighted };
    // Chosen by a gamepad's focus: drawn tinted until the focus moves on. Not content.
    bool highlighted = false;

    void Visit(Fields& f) override;

    // Interactable, enabled and active in the hierarchy.
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    // A finger is down on it.
    bool pressed() const { return presses_ > 0; }
    State state() const;
    // Writes the state's tint or sprite into the target graphic (the UI does it every frame, and at once
    // when a finger goes down or up).
    void RefreshLook();

    bool OnPointerDown(const PointerEvent& e) override;
    bool OnPointerUp(const PointerEvent& e) override;

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    Graphic* Target() const;
    int presses_ = 0;
    // The UI refreshes every widget's look each frame, so the lookups behind it are kept: the first graphic
    // on this object (components are only ever appended, so it stays the first while it lives) and whether
    // the last graphic refreshed is an image.
    mutable Ref<Graphic> own_graphic_;
    Ref<Graphic> looked_at_;
    Image* looked_image_ = nullptr;
    TrackedSlot live_slot_;  // in the system's live list while live
};

}  // namespace vantrel
