#include "allies/Ally.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/Sounder.h"
#include "creatures/NPCBehaviour.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "player/PlayerController.h"

namespace vantrel {

VANTREL_COMPONENT(Ally);

namespace {

constexpr int kIsGrounded = Animator::StringToHash("IsGrounded");
constexpr int kAgrro = Animator::StringToHash("Agrro");
constexpr int kAttackEnable = Animator::StringToHash("AttackEnable");
constexpr int kInterractRange = Animator::StringToHash("InterractRange");

// The rotation that looks along the direction, its climb or dive included but never steeper than MaxPitch, so
// that a bird right under its target does not stand on its tail; `fallback` for no direction.
glm::quat LookAlong(glm::vec3 direction, const glm::quat& fallback) {
    constexpr float MaxPitch = 45;
    const float across = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    // Straight up or down has no heading: keep the one it has.
    if (across < 1e-6f) return fallback;
    const float most = across * std::tan(glm::radians(MaxPitch));
    direction.y = std::clamp(direction.y, -most, most);
    return glm::quatLookAtLH(glm::normalize(direction), glm::vec3(0, 1, 0));
}

bool InPlay(const NPCBehaviour* npc) {
    return npc && npc->gameObject().activeInHierarchy();
}

}  // namespace

void Ally::Visit(Fields& f) {
    f("ally", ally);
    f("child_flag", child_flag);
    f("move_speed", move_speed);
    f("rotation_speed", rotation_speed);
    f("damage", damage);
    f("attack_range_sqr", attack_range_sqr);
    f("follow_range_sqr", follow_range_sqr);
    f("agrro_time", agrro_time);
    f("attack_cd", attack_cd);
    f("anim", anim);
    f("anim_event", anim_event);
    f("baby", baby);
    f("nickname", nickname);
    f("bite_snd", bite_snd);
    f("ground_mask", ground_mask);
}

void Ally::Messages(MessageTable& m) {
    m("AE_Attack", &Ally::AE_Attack);
}

Rigidbody* Ally::Body() {
    if (!body_looked_up) {
        body = GetComponent<Rigidbody>();
        body_looked_up = true;
    }
    return body.get();
}

void Ally::Start() {
    if (!ally && ground_mask != 0 && !SettleOnGround())
        Log::Warning(Str("Ally ", gameObject().Path(), ": no ground under the wild vantrel; it stays where it was put"));
    initialPosition = transform().position();
}

bool Ally::SettleOnGround() {
    constexpr float Reach = 300;
    const glm::vec3 at = transform().position();
    RaycastHit hit;
    if (!Physics::Raycast(at + glm::vec3(0, Reach, 0), glm::vec3(0, -1, 0), 2 * Reach, hit, uint32_t(ground_mask)))
        return false;
    transform().SetPosition(hit.point);
    Physics::SyncTransforms();
    return true;
}

void Ally::OnEnable() {
    // Routines stop with the object; a companion taken out of play and back measures its range again.
    if (ally && started() && !IsRunning("cr_CheckRange")) StartRoutine("cr_CheckRange", cr_CheckRange());
}

void Ally::AddToHerd() {
    // A second call would subscribe twice and bite twice on every cue.
    if (ally && fight.active()) return;
    ally = true;
    player = PlayerController::OfScene();
    if (player) {
        formation_offset = FormationPlace(player->JoinHerd());
        Ref<Ally> self = this;
        fight = player->OnAttackEnemy.Subscribe([self](NPCBehaviour& npc) {
            if (self) self->FightHandler(npc);
        });
    } else {
        Log::Warning(Str("Ally ", gameObject().Path(), ": joined a herd with no player; it will not follow"));
    }
    OnTame.Invoke(*this);
    if (anim_event) {
        Ref<Ally> self = this;
        anim_event->Init({{"AE_Attack", [self] {
                               if (self) self->AE_Attack();
                           }}});
    }
    StopRoutines("cr_CheckRange");
    StartRoutine("cr_CheckRange", cr_CheckRange());
}

void Ally::MakeBaby() {
    child_flag = true;
}

void Ally::FightHandler(NPCBehaviour& npc) {
    if (!enemy) enemy = &npc;
    target = &enemy->transform();
    if (anim) anim->SetBool(kAgrro, true);
    current_agrro_time = agrro_time;
}

Transform* Ally::FollowPoint() const {
    return player && player->allyTarget ? player->allyTarget.get() : nullptr;
}

glm::vec3 Ally::TargetPoint() const {
    if (!target) return transform().position();
    // Following, each member of the herd keeps its own place by the follow point, in the player's frame. A
    // fight has no places.
    if (enemy || target.get() != FollowPoint()) return target->position();
    return target->position() + target->rotation() * formation_offset;
}

glm::vec3 Ally::FormationPlace(int slot) {
    // The follow point is on the player's right, half the mirror distance out. The first pair flies level with
    // it on both sides; later pairs a row back each, in turn closer in and higher (over the player's wings) and
    // farther out, so that none hides another from the camera behind.
    constexpr float Out[] = {0, -2.5f, 2.5f, -2.5f};
    constexpr float Up[] = {0, 1.5f, 0, 3};
    const int row = slot / 2;
    const float out = Out[row % 4];
    const float half = FormationMirror / 2;
    const float x = slot % 2 == 0 ? out : -2 * half - out;
    return glm::vec3(x, Up[row % 4] + FormationRise * float(row / 4), -FormationSpacing * float(row));
}

void Ally::SetIsGrounded(bool grounded) {
    isGrounded = grounded;
    GroundStateChanged(grounded);
}

void Ally::GroundStateChanged(bool) {
    if (anim) anim->SetBool(kIsGrounded, isGrounded);
}

void Ally::Update() {
    if (!ally) {
        // A wild vantrel cannot be pushed away. Left alone, it is left untouched: its body may sleep.
        if (transform().position() != initialPosition) transform().SetPosition(initialPosition);
        return;
    }
    const float dt = Time::deltaTime();

    // An enemy taken out of the world (back in the pool, or gone) is not worth flying to.
    if (enemy && !InPlay(enemy.get())) current_agrro_time = 0;
    if (current_agrro_time > 0) {
        current_agrro_time -= dt;
    } else {
        enemy = Ref<NPCBehaviour>();
        target = FollowPoint();
        if (anim) anim->SetBool(kAgrro, false);
    }

    if (current_attack_cd > 0)
        current_attack_cd -= dt;
    else if (anim)
        anim->SetTrigger(kAttackEnable);

    if (target) {
        Transform& self = transform();
        const glm::quat wanted = LookAlong(TargetPoint() - self.position(), self.rotation());
        const float factor = std::clamp(Time::fixedDeltaTime() * rotation_speed, 0.0f, 1.0f);
        self.SetRotation(glm::slerp(self.rotation(), wanted, factor));
    }
}

Routine Ally::cr_CheckRange() {
    WaitForSeconds wait(CheckRangeInterval);
    co_await wait;
    for (;;) {
        if (ally && target) {
            const glm::vec3 to = TargetPoint() - transform().position();
            const float d2 = glm::dot(to, to);
            const float range = enemy ? attack_range_sqr : follow_range_sqr;
            out_of_range = d2 > range;
            if (anim) anim->SetBool(kInterractRange, !out_of_range);
        }
        co_await wait;
    }
}

void Ally::FixedUpdate() {
    Rigidbody* rb = Body();
    // Contacts push it out of trees and walls and off the others, but leave it no drift of its own.
    if (rb && rb->velocity() != glm::vec3(0.0f)) rb->SetVelocity(glm::vec3(0.0f));
    if (!ally || !target || !out_of_range) return;
    const float s = move_speed * Time::fixedDeltaTime();
    Transform& self = transform();
    const glm::vec3 from = self.position();
    // Up or down toward the player's height, never past it: a companion level with the player holds there
    // rather than bobbing a step above and a step below.
    float climb = -s;
    if (player) {
        const float dy = player->position().y - from.y;
        climb = dy > 0 ? std::min(s, dy) : -std::min(s, -dy);
    }
    self.SetPosition(AboveGround(from + self.rotation() * glm::vec3(0, climb, s)));
}

glm::vec3 Ally::AboveGround(glm::vec3 to) const {
    RaycastHit hit;
    const glm::vec3 probe = to + glm::vec3(0, StepHeight, 0);
    if (Physics::Raycast(probe, glm::vec3(0, -1, 0), StepHeight, hit, SolidGroundMask) && hit.point.y > to.y)
        to.y = hit.point.y;
    return to;
}

void Ally::KeepOutOfGround() {
    // From high above, so a spot buried under a hill comes out on its top.
    constexpr float Reach = 300;
    Transform& self = transform();
    glm::vec3 at = self.position();
    RaycastHit hit;
    if (Physics::Raycast(at + glm::vec3(0, Reach, 0), glm::vec3(0, -1, 0), Reach, hit, SolidGroundMask) &&
        hit.point.y > at.y) {
        at.y = hit.point.y;
        self.SetPosition(at);
        Physics::SyncTransforms();
    }
}

void Ally::AE_Attack() {
    if (!enemy) return;
    Ref<Ally> self = this;
    enemy->TakeDamage(damage);
    // The hit may have ended the fight, and the world with it.
    if (!self) return;
    current_attack_cd = attack_cd;
    if (!bite_snd.empty() && Sounder::Instance) Sounder::Instance->Play(bite_snd, 1);
}

const char* Ally::StateName() const {
    if (!ally) return "wild";
    return enemy ? "fighting" : "following";
}

}  // namespace vantrel
