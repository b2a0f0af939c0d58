/*
 * A slow check decides and the physics step moves: cr_CheckRange refreshes out_of_range_ after
 * each CheckInterval, and FixedUpdate turns every step but advances only while that flag is set.
 * Start looks the player up once, and without one both do nothing.
 */
#include "creatures/FollwingAnimals.h"

#include "creatures/Heading.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "player/PlayerController.h"

namespace vantrel {

VANTREL_COMPONENT(FollwingAnimals);

void FollwingAnimals::Visit(Fields& f) {
    f("Sqr_Range", Sqr_Range);
    f("rotation_speed", rotation_speed);
    f("move_speed", move_speed);
    f("anim", anim);
}

void FollwingAnimals::Start() {
    PlayerController* p = PlayerController::Instance.get();
    if (p) {
        player = &p->transform();
        // Copied once, so a later change of base_speed does not reach the animal.
        move_speed = p->base_speed;
    }
    StartRoutine("cr_CheckRange", cr_CheckRange());
}

void FollwingAnimals::SetOutOfRange(bool value) {
    out_of_range_ = value;
    if (anim) anim->SetBool("Walk", value);
}

Routine FollwingAnimals::cr_CheckRange() {
    for (;;) {
        co_await WaitForSeconds(CheckInterval);
        // The wait comes first in the loop, so skipping here cannot spin.
        if (!player) continue;
        glm::vec3 to_player = player->position() - transform().position();
        // Both sides are squared: 10 units away gives 100 > 81 and it walks, while exactly 9
        // leaves it standing.
        SetOutOfRange(glm::dot(to_player, to_player) > Sqr_Range);
    }
}

void FollwingAnimals::FixedUpdate() {
    if (!player) return;
    Transform& self = transform();
    float step = Time::fixedDeltaTime();
    target_rotation = YawLookRotation(player->position() - self.position(), YawOnly(self.rotation()));
    self.SetRotation(YawOnly(TurnToward(self.rotation(), target_rotation, step * rotation_speed)));
    // It walks along its own facing, so it curves toward the player while still turning.
    if (out_of_range_) self.SetPosition(self.position() + self.forward() * (move_speed * step));
}

}  // namespace vantrel
