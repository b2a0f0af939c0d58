#include "creatures/WizardAnimEvents.h"

#include "creatures/Wizard.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace vantrel {

VANTREL_COMPONENT(WizardAnimEvents);

void WizardAnimEvents::Visit(Fields& f) {
    f("obj", obj);
}

void WizardAnimEvents::Awake() {
    // Content that leaves it unset means the wizard this model belongs to.
    if (!obj) obj = gameObject().GetComponentInParent<Wizard>();
}

void WizardAnimEvents::Messages(MessageTable& m) {
    m("AE_Attack", &WizardAnimEvents::AE_Attack);
}

void WizardAnimEvents::AE_Attack() {
    if (obj) obj->Attack();
}

}  // namespace vantrel
