/*
 * Tells an ally whether it stands on soft ground, from the enter and exit events of a trigger
 * volume. The colliders now overlapped are kept in a list, so leaving one of two adjoining pieces
 * does not count as leaving the ground.
 */
#include "allies/AllyGroundChecker.h"

#include <algorithm>

#include "allies/Ally.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(AllyGroundChecker);

void AllyGroundChecker::Visit(Fields& f) {
    f("ally", ally);
}

void AllyGroundChecker::Start() {
    Owner();
}

Ally* AllyGroundChecker::Owner() {
    // Physics can report ground before the first frame.
    if (!ally) ally = GetComponentInParent<Ally>();
    return ally.get();
}

void AllyGroundChecker::OnTriggerEnter(Collider& other) {
    if (other.gameObject().layer() != Ally::GroundLayer) return;
    std::erase_if(ground, [](const Ref<Collider>& c) { return !c; });
    // A collider is held once, since one exit must be enough to remove it.
    if (std::none_of(ground.begin(), ground.end(), [&](const Ref<Collider>& c) { return c.get() == &other; }))
        ground.emplace_back(&other);
    if (Ally* owner = Owner()) owner->SetIsGrounded(true);
}

void AllyGroundChecker::OnTriggerExit(Collider& other) {
    if (other.gameObject().layer() != Ally::GroundLayer) return;
    // Dead references go as well; left in the list, they would keep the ally grounded after its
    // last real exit.
    std::erase_if(ground, [&](const Ref<Collider>& c) { return !c || c.get() == &other; });
    if (!ground.empty()) return;
    if (Ally* owner = Owner()) owner->SetIsGrounded(false);
}

void AllyGroundChecker::OnDisable() {
    // An inactive volume hears no exits; whatever it overlaps is reported afresh when it wakes.
    if (ground.empty()) return;
    ground.clear();
    // Owner() is not needed here: a non-empty list means OnTriggerEnter has already looked the
    // ally up.
    if (ally) ally->SetIsGrounded(false);
}

}  // namespace vantrel
