#include "creatures/NPCBehaviour.h"

#include <algorithm>
#include <cmath>

#include "core/InGamePopup.h"
#include "core/MonoPull.h"
#include "core/Sounder.h"
#include "creatures/Heading.h"
#include "missions/TaskController.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "player/PlayerController.h"

namespace vantrel {

VANTREL_COMPONENT(NPCBehaviour);

namespace {
// The controller's parameters, hashed once.
constexpr AnimatorParam RndParam{"Rnd"};
constexpr AnimatorParam AttackEnableParam{"AttackEnable"};
constexpr AnimatorParam IdleParam{"Idle"};
constexpr AnimatorParam AgrroParam{"Agrro"};
constexpr AnimatorParam AttackRangeParam{"AttackRange"};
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
    f("ground_layer_mask", ground_layer_mask);
    f("anim", anim);
    f("anim_ref", anim_ref);
    f("indicator", indicator);
    f("head", head);
    f("InteractableTrigger", InteractableTrigger);
    f("attack_snd", attack_snd);
    f("hit_snd", hit_snd);
    f("die_snd", die_snd);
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

void NPCBehaviour::WireAnimationEvents() {
    if (obj_interractable_type == InterractableType::Food || !anim_ref) return;
    // A creature out of the pool again finds its callback still in (no heap for a new one each spawn).
    if (anim_ref.get() != anim_ref_wired.get() || anim_ref->inits() != anim_ref_inits) {
        Ref<NPCBehaviour> self = this;
        anim_ref->Init({{"Attack", [self] {
                             if (self) self->Attack();
                         }}});
        anim_ref_wired = anim_ref;
        anim_ref_inits = anim_ref->inits();
    }
}

void NPCBehaviour::Init() {
    trans = &transform();
    body = GetComponent<Rigidbody>();
    hp = max_hp;
    player = PlayerController::Instance;

    // Wherever it was placed, it starts on the ground; a spawned one is there already.
    FollowGround();
    initialised = true;
    inert = obj_interractable_type == InterractableType::Food || !anim_ref;
    if (inert) return;

    WireAnimationEvents();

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
    // Drawn either way, so that the water does not shift the game's random sequence.
    glm::vec3 p = Random::OnUnitSphere();
    if (InWater()) {
        HeadForShore();
        return;
    }
    SetHeading({p.x, 0, p.z});
}

void NPCBehaviour::SetHeading(const glm::vec3& horizontal) {
    direction = horizontal;
    target_rotation = YawLookRotation(direction, YawOnly(transform().rotation()));
    heading_chosen = true;
}

void NPCBehaviour::HeadForShore() {
    if (state == States::Walk || state == States::Panic) SetHeading(shore_heading);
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
    // Before its first Init it takes no part in play (a template shown off in a scene, say).
    if (inert || !initialised) return;
    if (hp <= 0) {
        // The corpse lies where it fell: gravity alone would let it slide down every slope.
        FollowGround();
        return;
    }
    Transform& self = transform();
    glm::vec3 at = WithoutGroundPush(self.position());
    if (PlayerController* p = Player()) {
        glm::vec3 to_player = p->position() - at;
        sqrMagnitudeToPlayer = glm::dot(to_player, to_player);
    }
    if (anim) anim->SetFloat(RndParam, Random::Value());
    if (agressive && distanceAgressive > sqrMagnitudeToPlayer && Calm())
        SetState(coward ? States::Panic : States::Agressive);

    float step = Time::fixedDeltaTime();
    glm::quat facing = self.rotation();
    if (state == States::Agressive && target)
        BattleMotion(step, at, facing);
    else
        SimpleMotion(step, at, facing);
    PlaceOnGround(at);
    if (at != self.position() || facing != self.rotation()) self.SetPositionAndRotation(at, facing);
}

void NPCBehaviour::SimpleMotion(float step, glm::vec3& at, glm::quat& facing) {
    if (heading_chosen) {
        facing = TurnToward(facing, target_rotation, step * rotation_speed);
        // Headings are yaw alone, but a creature placed tilted would only creep upright by the turning.
        if (std::abs(facing.x) + std::abs(facing.z) > 1e-6f) facing = YawOnly(facing);
    }
    if (speed != 0) at += facing * glm::vec3(0, 0, speed * step);
}

void NPCBehaviour::BattleMotion(float step, glm::vec3& at, glm::quat& facing) {
    target_rotation = YawLookRotation(target->position() - at, YawOnly(facing));
    heading_chosen = true;
    facing = YawOnly(TurnToward(facing, target_rotation, step * rotation_speed));
    // In reach it stands facing the player while the attack plays; at the water's edge it waits there rather
    // than wade after the player, though it may walk out of the water.
    if (AttackRange()) return;
    const glm::vec3 forward = facing * glm::vec3(0, 0, 1);
    if (InWater() && glm::dot(forward, shore_heading) <= 0) return;
    at += forward * (dash_speed * step);
}

glm::vec3 NPCBehaviour::WithoutGroundPush(const glm::vec3& position) const {
    if (!grounded) return position;
    const glm::vec3 pushed = position - placed_at;
    // Anything bigger was a move by code (a spawn, a mission, a test), not the solver's.
    if (glm::dot(pushed, pushed) > MaxGroundPush * MaxGroundPush) return position;
    // Its level body dips into a slope under it, and the solver pushes it out along the slope's normal: back
    // down the hill, so a creature would slide off every slope it stands on. The ground holds feet up; it
    // does not shove them. Pushes from anything else (a trunk, the vantrel) stay.
    return position - ground_normal * glm::dot(pushed, ground_normal);
}

bool NPCBehaviour::PlaceOnGround(glm::vec3& at) {
    const float dx = at.x - probed_at.x, dz = at.z - probed_at.z;
    if (++steps_since_probe < ProbeRefreshSteps && dx * dx + dz * dz < ProbeSpacing * ProbeSpacing) {
        // Off the ground it keeps its height until the next probe.
        if (!grounded) return false;
        // Between probes the ground is the plane the last one found: exact on a box, within millimetres on
        // terrain this close to the probe.
        at.y = probed_at.y - (ground_normal.x * dx + ground_normal.z * dz) / ground_normal.y;
        Grounded(at);
        return true;
    }
    steps_since_probe = 0;
    probed_at = at;
    RaycastHit hit;
    if (!Physics::Raycast(at + glm::vec3(0, StepHeight, 0), glm::vec3(0, -1, 0), StepHeight + GroundReach,
                          hit, uint32_t(ground_layer_mask))) {
        grounded = false;
        if (!ground_lost_reported) {
            ground_lost_reported = true;
            Log::Warning(Str("NPCBehaviour ", gameObject().Path(), ": no ground under it at (", at.x, ", ",
                             at.y, ", ", at.z, "); it keeps its height"));
        }
        return false;
    }
    ground_lost_reported = false;
    at.y = hit.point.y;
    probed_at.y = at.y;
    // A wall or the side of a trunk is no plane to walk on between probes.
    ground_normal = hit.normal.y > MinGroundNormalY ? hit.normal : glm::vec3(0, 1, 0);
    if (hit.normal.y <= MinGroundNormalY) steps_since_probe = ProbeRefreshSteps;
    Grounded(at);
    return true;
}

void NPCBehaviour::Grounded(const glm::vec3& at) {
    grounded = true;
    placed_at = at;
    // A living creature goes where its motion and the ground put it: no speed left from a push (which would
    // carry it on) and none from the gravity its last corpse turned on (which would pull it under).
    if (body && body->velocity() != glm::vec3(0.0f)) body->SetVelocity(glm::vec3(0.0f));
}

bool NPCBehaviour::FollowGround() {
    Transform& self = transform();
    const glm::vec3 was = self.position();
    glm::vec3 at = WithoutGroundPush(was);
    const bool found = PlaceOnGround(at);
    if (at != was) self.SetPosition(at);
    return found;
}

void NPCBehaviour::OnDisable() {
    water_contacts = 0;
    grounded = false;
    steps_since_probe = ProbeRefreshSteps;
}

bool NPCBehaviour::IsWater(const Collider& c) {
    if (!c.isTrigger()) return false;
    const Food* food = c.GetComponent<Food>();
    // A creature is food too, but never a lake, whatever its content says it tastes of.
    return food && food->TypeOfFood() == FoodType::WaterEndless && !dynamic_cast<const NPCBehaviour*>(food);
}

namespace {

// The way out of a water volume for someone at `p`: through the nearest side of a box, else away from the
// volume's middle, else back where it came from.
glm::vec3 ShoreHeading(const Collider& water, const glm::vec3& p, const glm::vec3& forward) {
    glm::vec3 out(0.0f);
    if (const auto* box = dynamic_cast<const BoxCollider*>(&water)) {
        const Transform& t = box->transform();
        const glm::vec3 scale = glm::abs(t.lossyScale());
        const glm::vec3 local =
            glm::inverse(t.rotation()) * (p - t.position()) - box->center() * t.lossyScale();
        const glm::vec3 half = box->size() * scale * 0.5f;
        const float to_x = half.x - std::abs(local.x), to_z = half.z - std::abs(local.z);
        const glm::vec3 side =
            to_x < to_z ? glm::vec3(local.x < 0 ? -1 : 1, 0, 0) : glm::vec3(0, 0, local.z < 0 ? -1 : 1);
        out = t.rotation() * side;
    } else {
        out = p - water.bounds().center;
    }
    out.y = 0;
    if (glm::dot(out, out) < 1e-8f) out = {-forward.x, 0, -forward.z};
    return glm::dot(out, out) < 1e-8f ? glm::vec3(0, 0, 1) : glm::normalize(out);
}

}  // namespace

void NPCBehaviour::OnTriggerEnter(Collider& other) {
    if (!IsWater(other)) return;
    if (water_contacts++ > 0) return;
    Transform& self = transform();
    shore_heading = ShoreHeading(other, self.position(), self.forward());
    HeadForShore();
}

void NPCBehaviour::OnTriggerExit(Collider& other) {
    if (water_contacts > 0 && IsWater(other)) --water_contacts;
}

void NPCBehaviour::Attack() {
    if (hp <= 0) return;
    StartRoutine("cr_AttackCD", cr_AttackCD());
    if (PlayerController* p = Player()) p->TakeDamege(damage, this);
    PlaySound(attack_snd);
}

void NPCBehaviour::ResumeRoutines() {
    if (!initialised || inert || hp <= 0) return;
    if (!IsRunning("cr_CheckRange")) StartRoutine("cr_CheckRange", cr_CheckRange());
    if (Calm() && !IsRunning("cr_StateTimer")) StartRoutine("cr_StateTimer", cr_StateTimer());
    if (!IsRunning("cr_AttackCD")) ActivateAttackTrigger();
}

Routine NPCBehaviour::cr_AttackCD() {
    co_await WaitForSeconds(attack_cd);
    ActivateAttackTrigger();
}

void NPCBehaviour::ActivateAttackTrigger() {
    if (anim) anim->SetTrigger(AttackEnableParam);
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
    // The mission controller answers for task_keys[0], and counts the bite itself.
    TaskController* missions = TaskController::Current();
    return missions && missions->IsBit(task_keys.front());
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
    if (anim) anim->SetBool(IdleParam, value);
}

void NPCBehaviour::SetWalk(bool value) {
    if (anim) anim->SetBool(IdleParam, !value);
}

bool NPCBehaviour::Agrro() const {
    return anim && anim->GetBool("Agrro");
}

void NPCBehaviour::SetAgrro(bool value) {
    if (anim) anim->SetBool(AgrroParam, value);
}

bool NPCBehaviour::AttackRange() const {
    return anim && anim->GetBool("AttackRange");
}

void NPCBehaviour::SetAttackRange(bool value) {
    if (anim) anim->SetBool(AttackRangeParam, value);
}

}  // namespace vantrel
