/*
 * Shows its own object and plays the flash on the Show message, then hides the object when AE_Hide
 * arrives, so one object serves every hit.
 */
#include "core/DamagePopup.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(DamagePopup);

void DamagePopup::Visit(Fields& f) {
    f("anim", anim);
}

void DamagePopup::Messages(MessageTable& m) {
    m("Show", &DamagePopup::Show);
    m("AE_Hide", &DamagePopup::AE_Hide);
}

void DamagePopup::Show() {
    gameObject().SetActive(true);
    if (anim) anim->Play("Flash");
}

void DamagePopup::AE_Hide() {
    gameObject().SetActive(false);
}

}  // namespace vantrel
