#pragma once
// The on-screen height slider: -1 at the bottom, 0 in the middle, +1 at the top. It springs back to the
// middle when the finger lifts, so vertical flight stops with it.
#include "platform/scene/Component.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/Slider.h"

namespace vantrel {

class HeightSlider : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    // Range 0 to 1.
    Ref<Slider> slider;

    void Visit(Fields& f) override;

    float Value() const;
    // Clamped to -1..1.
    void SetValue(float v);
    bool Interracting() const { return interracting; }

    bool OnPointerDown(const PointerEvent& e) override;
    bool OnPointerUp(const PointerEvent& e) override;

protected:
    // Hiding the controls (pause, death) lets go of the slider as lifting the finger would, so the vantrel
    // does not climb on by itself once play resumes.
    void EngineDisable() override;

private:
    bool interracting = false;
};

}  // namespace vantrel
