/*
 * Replaces the creature's strike with a cast: the attack starts its cooldown, plays its sound,
 * then gets a fireball ready from its own list and sends it at the player. Dead wizards do
 * nothing.
 */
#include "creatures/Wizard.h"

#include "creatures/Fireball.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "player/PlayerController.h"

namespace vantrel {

VANTREL_COMPONENT(Wizard);

void Wizard::Visit(Fields& f) {
    NPCBehaviour::Visit(f);
    f("fireball", fireball);
}

void Wizard::Attack() {
    if (Dead()) return;
    // The cooldown starts before the checks below, so an attack that casts nothing still waits
    // attack_cd.
    StartRoutine("cr_AttackCD", cr_AttackCD());
    PlaySound(attack_snd);
    PlayerController* target = Player();
    if (!target) return;
    Fireball* ball = Fireball::Ready(fireballs, fireball, transform());
    if (!ball) {
        if (!reported_no_fireball)
            Log::Warning(Str("Wizard ", gameObject().Path(),
                             ": no fireball template with a Fireball; it casts nothing"));
        reported_no_fireball = true;
        return;
    }
    ball->Cast(&target->transform(), transform());
}

void Wizard::OnEnable() {
    // A group hidden while the player was away and shown again carries on where it was.
    ResumeRoutines();
}

}  // namespace vantrel
