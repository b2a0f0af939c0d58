#include "core/DamagePopup.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(DamagePopup);

void DamagePopup::Visit(Fields& f) {
    f("anim", anim);
}

bool DamagePopup::OnMessage(std::string_view message) {
    if (message == "Show") {
        Show();
    } else if (message == "AE_Hide") {
        AE_Hide();
    } else {
        return false;
    }
    return true;
}

void DamagePopup::Show() {
    gameObject().SetActive(true);
    if (anim) anim->Play("Flash");
}

void DamagePopup::AE_Hide() {
    gameObject().SetActive(false);
}

}  // namespace vantrel
