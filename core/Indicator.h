#pragma once
// A need bar on the HUD: the fill of an image shows the value, and an animator plays the low-state warning
// through its bool "LOW".
#include "platform/animation/Animator.h"
#include "platform/base/Object.h"
#include "platform/scene/Component.h"
#include "platform/ui/Image.h"

namespace vantrel {

class Indicator : public Component {
public:
    Ref<Image> fill;
    Ref<Animator> anim;

    void Visit(Fields& f) override;

    float Value() const { return value; }
    // Sets the bar's fill amount and stores the value.
    void SetValue(float v);
    bool Panic() const { return panic; }
    // Only a change reaches the animator, so a warning that is already on does not restart.
    void SetPanic(bool p);

private:
    float value = 0;
    bool panic = false;
};

}  // namespace vantrel
