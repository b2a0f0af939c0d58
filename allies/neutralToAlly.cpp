/*
 * Keeps an animal's trigger sphere switched on and hides a button when a collider with one of
 * three tags leaves it. Update fetches the sphere through Trigger, which remembers it between
 * frames, while the exit handler works on the button alone and needs no sphere.
 */
#include "allies/neutralToAlly.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace vantrel {

VANTREL_COMPONENT(neutralToAlly);

void neutralToAlly::Visit(Fields& f) {
    f("btnGetAlly", btnGetAlly);
}

void neutralToAlly::Messages(MessageTable& m) {
    m("GetOverHere", &neutralToAlly::GetOverHere);
}

SphereCollider* neutralToAlly::Trigger() {
    // The search runs again on later calls until it finds a sphere marked as a trigger; solid
    // spheres on the same object are passed over.
    if (!trigger) {
        for (SphereCollider* c : gameObject().GetComponents<SphereCollider>())
            if (c->isTrigger()) {
                trigger = c;
                break;
            }
    }
    return trigger.get();
}

void neutralToAlly::Update() {
    SphereCollider* sphere = Trigger();
    // Without a sphere the rest of the frame's work is skipped, the countdown included.
    if (!sphere) return;
    if (timer > 0) {
        timer -= Time::deltaTime();
        sphere->SetEnabled(false);
    } else if (!sphere->enabled()) {
        sphere->SetEnabled(true);
    }
}

void neutralToAlly::OnTriggerEnter(Collider&) {}

void neutralToAlly::OnTriggerExit(Collider& other) {
    if (!other.CompareTag("neutral") && !other.CompareTag("ally") && !other.CompareTag("misGiver")) return;
    if (btnGetAlly) btnGetAlly->SetActive(false);
}

void neutralToAlly::GetOverHere() {}

}  // namespace vantrel
