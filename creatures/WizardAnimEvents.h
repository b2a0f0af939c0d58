#pragma once
// Sits on a wizard's animated object and passes the casting clip's cue ("AE_Attack") to the wizard it serves.
#include <string_view>

#include "platform/scene/Component.h"

namespace vantrel {

class Wizard;

class WizardAnimEvents : public Component {
public:
    Ref<Wizard> obj;

    void Visit(Fields& f) override;
    void Awake() override;
    void Messages(MessageTable& m) override;

    void AE_Attack();
};

}  // namespace vantrel
