#include "creatures/NPCBehaviour.h"

#include <algorithm>

#include "core/InGamePopup.h"
#include "core/MonoPull.h"
#include "core/Sounder.h"
#include "creatures/Heading.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "player/PlayerController.h"

namespace vantrel {

VANTREL_COMPONENT(NPCBehaviour);

namespace {
std::vector<Ref<NPCBehaviour>>& Registry() {
    static std::vector<Ref<NPCBehaviour>> known;
    return known;
}
}  // namespace

void NPCBehaviour::Visit(Fields& f) {
    Food::Visit(f);
    f("npc_type", npc_type);
    f("coward", coward);
    f("agressive", agressive);
    f("eatable_corpse", eatable_corpse);
    f("reward", reward);
    f("dontDestroy", dontDestroy);
    f("mobility", mobility);
    f("rotation_speed", rotation_speed);
    f("walk_speed", walk_speed);
    f("min_state_time", min_state_time);
    f("max_state_time", max_state_time);
    f("dash_speed", dash_speed);
    f("attack_cd", attack_cd);
    f("attack_range", attack_range);
    f("calm_down_distance", calm_down_distance);
    f("dead_timer", dead_timer);
    f("damage", damage);
    f("max_hp", max_hp);
    f("distanceAgressive", distanceAgressive);
    f("anim", anim);
    f("anim_ref", anim_ref);
    f("indicator", indicator);
    f("head", head);
    f("InteractableTrigger", InteractableTrigger);
    f("attack_snd", attack_snd);
    f("hit_snd", hit_snd);
    f("die_snd", die_snd);
}

void NPCBehaviour::Awake() {
    std::vector<Ref<NPCBehaviour>>& known = Registry();
    EraseEmpty(known);
    known.emplace_back(this);
}

const std::vector<Ref<NPCBehaviour>>& NPCBehaviour::Known() {
    std::vector<Ref<NPCBehaviour>>& known = Registry();
    EraseEmpty(known);
    return known;
}

InterractableType NPCBehaviour::interractale_type() const {
    return enable_to_eat ? InterractableType::Food : InterractableType::Enemy;
}

PlayerController* NPCBehaviour::Player() const {
    return player ? player.get() : PlayerController::Instance.get();
}

Transform& NPCBehaviour::Head() const {
    return head ? *head : transform();
}

float NPCBehaviour::DistanceToPlayer() const {
    PlayerController* p = Player();
    return p ? glm::distance(Head().position(), p->position()) : 0.0f;
}

void NPCBehaviour::Init() {
    trans = &transform();
    hp = max_hp;
    player = PlayerController::Instance;

    inert = obj_interractable_type == InterractableType::Food || !anim_ref;
    if (inert) return;

    Ref<NPCBehaviour> self = this;
    anim_ref->Init({{"Attack", [self] {
                         if (self) self->Attack();
                     }}});

    if (indicator && indicator->isActiveAndEnabled()) {
        indicator->Init();
        indicator->SetValue(1);
        indicator->Show();
    }

    StopAllRoutines();
    // SetState(Idle) below starts one more state timer: a fresh NPC runs two timer chains until it is first
    // aroused, which stops them all.
    StartRoutine("cr_StateTimer", cr_StateTimer());
    StartRoutine("cr_CheckRange", cr_CheckRange());

    SetState(States::Idle);
    SetIdle(true);
    enable_to_eat = false;
}

void NPCBehaviour::SetState(States val) {
    if (hp <= 0 || inert) return;
    state = val;
    switch (val) {
        case States::Idle:
            SetIdle(true);
            SetAgrro(false);
            speed = 0;
            StartRoutine("cr_StateTimer", cr_StateTimer());
            break;
        case States::Walk:
            SetIdle(false);
            SetAgrro(false);
            speed = walk_speed;
            ChooseRandomHeading();
            StartRoutine("cr_StateTimer", cr_StateTimer());
            break;
        case States::Agressive:
            SetAgrro(true);
            speed = dash_speed;
            if (PlayerController* p = Player()) target = &p->transform();
            StopRoutines("cr_StateTimer");
            break;
        case States::Panic:
            SetAgrro(true);
            speed = dash_speed;
            ChooseRandomHeading();
            StopRoutines("cr_StateTimer");
            break;
    }
}

void NPCBehaviour::ToBattleState() {
    if (Calm()) SetState(coward ? States::Panic : States::Agressive);
}

void NPCBehaviour::ToSimpleState() {
    if (!Calm()) SetState(States::Idle);
}

void NPCBehaviour::ChooseRandomHeading() {
    glm::vec3 p = Random::OnUnitSphere();
    direction = {p.x, 0, p.z};
    target_rotation = YawLookRotation(direction, YawOnly(transform().rotation()));
    heading_chosen = true;
}

Routine NPCBehaviour::cr_StateTimer() {
    co_await WaitForSeconds(Random::Range(min_state_time, max_state_time));
    SetState(Random::Value() < mobility ? States::Walk : States::Idle);
}

Routine NPCBehaviour::cr_CheckRange() {
    for (;;) {
        if (Agrro()) {
            float d = DistanceToPlayer();
            if (state == States::Agressive) SetAttackRange(d < attack_range);
            if (d > calm_down_distance) SetState(States::Idle);
        }
        co_await WaitForSeconds(CheckRangeInterval);
    }
}

void NPCBehaviour::FixedUpdate() {
    if (hp <= 0 || inert) return;
    if (PlayerController* p = Player()) {
        glm::vec3 to_player = p->position() - transform().position();
        sqrMagnitudeToPlayer = glm::dot(to_player, to_player);
    }
    if (anim) anim->SetFloat("Rnd", Random::Value());
    if (agressive && distanceAgressive > sqrMagnitudeToPlayer && Calm())
        SetState(coward ? States::Panic : States::Agressive);

    float step = Time::fixedDeltaTime();
    if (state == States::Agressive && target)
        BattleMotion(step);
    else
        SimpleMotion(step);
}

void NPCBehaviour::SimpleMotion(float step) {
    Transform& self = transform();
    if (heading_chosen) self.SetRotation(TurnToward(self.rotation(), target_rotation, step * rotation_speed));
    self.SetPosition(self.position() + self.forward() * (speed * step));
}

void NPCBehaviour::BattleMotion(float step) {
    Transform& self = transform();
    target_rotation = YawLookRotation(target->position() - self.position(), YawOnly(self.rotation()));
    heading_chosen = true;
    self.SetRotation(YawOnly(TurnToward(self.rotation(), target_rotation, step * rotation_speed)));
    // In reach it stands facing the player while the attack plays.
    if (!AttackRange()) self.SetPosition(self.position() + self.forward() * (dash_speed * step));
}

void NPCBehaviour::Attack() {
    if (hp <= 0) return;
    StartRoutine("cr_AttackCD", cr_AttackCD());
    if (PlayerController* p = Player()) p->TakeDamege(damage, this);
    PlaySound(attack_snd);
}

Routine NPCBehaviour::cr_AttackCD() {
    co_await WaitForSeconds(attack_cd);
    ActivateAttackTrigger();
}

void NPCBehaviour::ActivateAttackTrigger() {
    if (anim) anim->SetTrigger("AttackEnable");
}

void NPCBehaviour::TakeDamage(int damage) {
    // An inert NPC is food lying in the world, not a creature: hits neither provoke nor kill it.
    if (hp <= 0 || inert) return;
    if (CountsAsBite()) return;
    hp = std::clamp(hp - damage, 0, hp);
    ShowDamage(damage);
    if (hp <= 0) {
        Die();
        return;
    }
    PlaySound(hit_snd);
    if (indicator && indicator->isActiveAndEnabled())
        indicator->SetValue(max_hp > 0 ? float(hp) / float(max_hp) : 0.0f);
    if (Calm()) SetState(coward ? States::Panic : States::Agressive);
}

bool NPCBehaviour::CountsAsBite() const {
    // Without keys no mission can name it, so there is nothing to ask.
    if (task_keys.empty()) return false;
    // The mission controller answers for task_keys[0], and counts the bite itself, once it is in the game.
    return false;
}

void NPCBehaviour::ShowDamage(int damage) {
    MonoPull* pool = MonoPull::Instance.get();
    if (!pool) return;
    GameObject* obj = pool->Pop(InGamePopup::PoolKey);
    if (!obj) return;
    InGamePopup* popup = obj->GetComponent<InGamePopup>();
    if (!popup) {
        Log::Error(
            Str("NPCBehaviour ", gameObject().Path(), ": pool object ", obj->Path(), " has no InGamePopup"));
        pool->Return(obj, InGamePopup::PoolKey);
        return;
    }
    Transform& at = Head();
    popup->Show(at.position(), Color::Red(), Str("-", damage), 0);
    obj->transform().SetPosition(obj->transform().position() + at.rotation() * DamageTextOffset);
}

void NPCBehaviour::Die() {
    StopAllRoutines();
    if (indicator && indicator->isActiveAndEnabled()) {
        indicator->SetValue(0);
        indicator->Hide();
    }
    if (anim && anim->isActiveAndEnabled()) anim->Play("Death");
    if (eatable_corpse) enable_to_eat = true;
    PlaySound(die_snd);
    Ref<NPCBehaviour> self = this;
    OnDeath.Invoke(*this);
    // A subscriber may have taken the corpse out of the world already.
    if (!self || !gameObject().activeInHierarchy()) return;
    if (auto* rb = GetComponent<Rigidbody>()) rb->SetUseGravity(true);
    StartRoutine("cr_Die", cr_Die());
}

Routine NPCBehaviour::cr_Die() {
    co_await WaitForSeconds(dead_timer);
    OnDestroy.Invoke(*this);
}

void NPCBehaviour::PlaySound(const std::string& name) const {
    if (!name.empty() && Sounder::Instance) Sounder::Instance->Play(name, 1);
}

void NPCBehaviour::SetIdle(bool value) {
    if (anim) anim->SetBool("Idle", value);
}

void NPCBehaviour::SetWalk(bool value) {
    if (anim) anim->SetBool("Idle", !value);
}

bool NPCBehaviour::Agrro() const {
    return anim && anim->GetBool("Agrro");
}

void NPCBehaviour::SetAgrro(bool value) {
    if (anim) anim->SetBool("Agrro", value);
}

bool NPCBehaviour::AttackRange() const {
    return anim && anim->GetBool("AttackRange");
}

void NPCBehaviour::SetAttackRange(bool value) {
    if (anim) anim->SetBool("AttackRange", value);
}

}  // namespace vantrel
