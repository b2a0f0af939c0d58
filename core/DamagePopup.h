#pragma once
// The HUD's hit flash: shown when the player is hurt, it plays the animator state "Flash", whose clip ends
// with the event AE_Hide.
#include <string_view>

#include "platform/animation/Animator.h"
#include "platform/scene/Component.h"

namespace vantrel {

class DamagePopup : public Component {
public:
    Ref<Animator> anim;

    void Visit(Fields& f) override;
    void Messages(MessageTable& m) override;

    void Show();
    void AE_Hide();
};

}  // namespace vantrel
