#include "player/PlayerGroundChecker.h"

#include <algorithm>

#include "platform/content/ComponentRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "player/PlayerController.h"

namespace vantrel {

VANTREL_COMPONENT(PlayerGroundChecker);

bool PlayerGroundChecker::IsGround(int layer) {
    return layer == PlayerController::GroundLayer || layer == PlayerController::SecondGroundLayer;
}

void PlayerGroundChecker::ReserveRoom() {
    // Terrain tiles, rocks and the ground pieces of a camp, overlapping where they meet.
    ground.reserve(16);
}

void PlayerGroundChecker::Start() {
    Character();
}

PlayerController* PlayerGroundChecker::Character() {
    // Physics can report ground before the first frame; the vantrel is looked up then.
    if (!character) {
        character = PlayerController::OfScene();
        if (!character) character = GetComponentInParent<PlayerController>();
    }
    return character.get();
}

void PlayerGroundChecker::OnTriggerEnter(Collider& other) {
    if (!IsGround(other.gameObject().layer())) return;
    EraseEmpty(ground);
    if (std::none_of(ground.begin(), ground.end(), [&](const Ref<Collider>& c) { return c.get() == &other; }))
        ground.emplace_back(&other);
    if (PlayerController* player = Character()) player->SetIsGrounded(true);
}

void PlayerGroundChecker::OnTriggerExit(Collider& other) {
    if (!IsGround(other.gameObject().layer())) return;
    std::erase_if(ground, [&](const Ref<Collider>& c) { return !c || c.get() == &other; });
    if (!ground.empty()) return;
    if (PlayerController* player = Character()) player->SetIsGrounded(false);
}

void PlayerGroundChecker::OnDisable() {
    // Exits are not told to an inactive volume; whatever it overlaps is reported afresh when it wakes.
    if (ground.empty()) return;
    ground.clear();
    if (character) character->SetIsGrounded(false);
}

}  // namespace vantrel
