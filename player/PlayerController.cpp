#include "player/PlayerController.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <span>
#include <vector>

#include "core/MainConroller.h"
#include "core/Sounder.h"
#include "core/StaticData.h"
#include "creatures/BotController.h"
#include "creatures/Fireball.h"
#include "creatures/NPCBehaviour.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/input/Input.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/render/EffectPlayer.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace vantrel {

VANTREL_COMPONENT(PlayerController);

namespace {

constexpr int kIsGrounded = Animator::StringToHash("IsGrounded");
constexpr int kSpeed = Animator::StringToHash("Speed");

// Seconds in the air before touching down raises dust; a step over a seam between two grounds does not.
constexpr double LandingDustAirTime = 0.35;

// Inertia is compared after rounding to two decimals, halves to even.
double RoundedToHundredths(float v) {
    return std::nearbyint(double(v) * 100.0) / 100.0;
}

// Moves v toward 0 by step, never past it.
float TowardZero(float v, float step) {
    return v > 0 ? std::max(0.0f, v - step) : std::min(0.0f, v + step);
}

// Content may hold any int; negating the smallest one would overflow.
int Negated(int v) {
    return v == INT_MIN ? INT_MAX : -v;
}

bool Contains(const InterractableList& list, const IInterractable& x) {
    return std::any_of(list.begin(), list.end(), [&](const InterractableRef& r) { return r.Is(x); });
}

void Prune(InterractableList& list) {
    std::erase_if(list, [](const InterractableRef& r) { return r.get() == nullptr; });
}

void Remove(InterractableList& list, const IInterractable& x) {
    std::erase_if(list, [&](const InterractableRef& r) { return r.Is(x) || r.get() == nullptr; });
}

IInterractable* LastOfKind(const InterractableList& list, InterractableType kind) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (IInterractable* x = it->get(); x && x->interractale_type() == kind) return x;
    return nullptr;
}

}  // namespace

void PlayerController::Visit(Fields& f) {
    f("base_speed", base_speed);
    f("back_speed", back_speed);
    f("rotation_speed", rotation_speed);
    f("jump_speed", jump_speed);
    f("inertiaCoefficient", inertiaCoefficient);
    f("inertiaRotationCoefficient", inertiaRotationCoefficient);
    f("playerHeight", playerHeight);
    f("jump_target", jump_target);
    f("anim", anim);
    f("playerMotionAudioSource", playerMotionAudioSource);
    f("playerAirMotionAudioSource", playerAirMotionAudioSource);
    f("jump_snd", jump_snd);
    f("jump_energy_price", jump_energy_price);
    f("camera", camera);
    f("allyTarget", allyTarget);
    f("jump_cd", jump_cd);
    f("dash_cd", dash_cd);
    f("dash_energy_price", dash_energy_price);
    f("fireballAttack_energy_price", fireballAttack_energy_price);
    f("maxVelocityChange", maxVelocityChange);
    f("jump_button", jump_button);
    f("dash_button", dash_button);
    f("speed_multipler", speed_multipler);

    f("normal_energy_consume_time", normal_energy_consume_time);
    f("energy_refill_time", energy_refill_time);
    f("hunger_consume_time", hunger_consume_time);
    f("water_consume_time", water_consume_time);
    f("out_of_food_damage", out_of_food_damage);
    f("hp_indicator", hp_indicator);
    f("enrg_indicator", enrg_indicator);
    f("hunger_indicator", hunger_indicator);
    f("water_indicator", water_indicator);
    f("damage_popup", damage_popup);

    f("damage", damage);
    f("attack_energy_price", attack_energy_price);
    f("attack_cd", attack_cd);
    f("attack_button", attack_button);
    f("inter_serch", inter_serch);
    f("enemy_inter_serch", enemy_inter_serch);
    f("btn_eat_image", btn_eat_image);
    f("eat_spr", eat_spr);
    f("drink_spr", drink_spr);
    f("btn_ally_image", btn_ally_image);
    f("ally_spr", ally_spr);
    f("baby_spr", baby_spr);
    f("ally_info_popup_delay", ally_info_popup_delay);
    f("ally_info_popup_enable", ally_info_popup_enable);
    f("tame_snd", tame_snd);
    f("baby_snd", baby_snd);
    f("attack_snd", attack_snd);
    f("drink_snd", drink_snd);
    f("fireball", fireball);
    f("fireballDamage", fireballDamage);
    f("fireball_multipler", fireball_multipler);
    f("dash_time", dash_time);
}

void PlayerController::Messages(MessageTable& m) {
    m("Jump", &PlayerController::Jump);
    m("AttackTail", &PlayerController::AttackTail);
    m("InstantiateFireball", &PlayerController::InstantiateFireball);
    m("Eat", &PlayerController::Eat);
    m("AddAlly", &PlayerController::AddAlly);
}

void PlayerController::Init() {
    if (initialised) return;
    initialised = true;
    Instance = this;
    trans = &transform();
    rb = GetComponent<Rigidbody>();
    for (Collider* c : gameObject().GetComponents<Collider>()) {
        if (c->isTrigger()) continue;
        body_shape = c;
        break;
    }

    linked_ojects.clear();
    linkedEnemies_objects.clear();
    // Room for a crowded camp up front: meeting one more creature mid-fight takes no heap.
    linked_ojects.reserve(32);
    linkedEnemies_objects.reserve(32);

    indicators = {{StatType::health, hp_indicator},
                  {StatType::energy, enrg_indicator},
                  {StatType::hunger, hunger_indicator},
                  {StatType::water, water_indicator}};
    stats =
        PlayerStats(StaticData::GetStatValue(StatType::health), StaticData::GetStatValue(StatType::energy),
                    StaticData::GetStatValue(StatType::hunger), StaticData::GetStatValue(StatType::water));
    subscriptions +=
        stats.OnValueChanged.Subscribe([this](StatType type, int val) { UpdateIndicator(type, val); });
    subscriptions +=
        stats.OnValueChanged.Subscribe([this](StatType type, int val) { DeathCheck(type, val); });

    Ref<PlayerController> self = this;
    if (inter_serch) {
        inter_serch->Init(
            [self](IInterractable& x) {
                if (self) self->Interractable_Enter(x);
            },
            [self](IInterractable& x) {
                if (self) self->Interractable_Exit(x);
            });
    }
    if (enemy_inter_serch) {
        enemy_inter_serch->Init(
            [self](IInterractable& x) {
                if (self) self->InterractableEnemy_Enter(x);
            },
            [self](IInterractable& x) {
                if (self) self->InterractableEnemy_Exit(x);
            });
    }

    StartNeedRoutines();

    if (attack_button) attack_button->Init(attack_cd);
    if (dash_button) dash_button->gameObject().SetActive(false);

    BotController* population = MainConroller::Instance && MainConroller::Instance->spawn_controller
                                    ? MainConroller::Instance->spawn_controller.get()
                                    : BotController::Instance.get();
    if (population) {
        subscriptions += population->OnDeath.Subscribe([self](NPCBehaviour& npc) {
            if (self && npc.eatable_corpse) self->EatableFound(npc);
        });
    }
}

PlayerController* PlayerController::OfScene() {
    if (MainConroller* controller = MainConroller::Instance.get())
        if (controller->player) return controller->player.get();
    return Instance.get();
}

void PlayerController::Start() {
    if (!initialised) Init();
}

void PlayerController::Update() {
    if (!initialised) return;
    joystic_value = {Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")};
    Rotation();
    CalculateRotationInertia();
    KeepPreyInView();
}

void PlayerController::KeepPreyInView() {
    if (!camera) return;
    if (!camera_follow) camera_follow = camera->GetComponent<CameraFollow>();
    if (!camera_follow) return;
    IInterractable* prey = TailTarget();
    Component* body = prey ? prey->GetMB() : nullptr;
    if (body)
        camera_follow->SetFocus(body->transform().position());
    else
        camera_follow->SetFocus(std::nullopt);
}

void PlayerController::Rotation() {
    float x = joystic_value.x;
    if (x != 0 && std::abs(x) > TurnDeadZone) {
        float yaw = (x > 0 ? x - TurnOffset : x + TurnOffset) * rotation_speed * Time::deltaTime();
        inertia.x = yaw;
        trans->Rotate(glm::vec3(0, 1, 0), yaw, Space::Self);
    } else if (!isGrounded && Time::deltaTime() > 0) {
        // A per-frame angle: the frame time is already in it. A paused game has frames too, and must not
        // spin a vantrel that was turning when it stopped.
        trans->Rotate(glm::vec3(0, 1, 0), inertia.x, Space::Self);
    }
}

void PlayerController::CalculateRotationInertia() {
    if (std::abs(RoundedToHundredths(inertia.x)) > InertiaRest)
        inertia.x = TowardZero(inertia.x, Time::deltaTime() * inertiaRotationCoefficient);
    else
        inertia.x = 0;
}

float PlayerController::CalculateMotionInertia(float v, float c) const {
    if (std::abs(RoundedToHundredths(v)) > InertiaRest) return TowardZero(v, Time::deltaTime() * c);
    return 0;
}

void PlayerController::FixedUpdate() {
    if (!initialised) return;
    const float dt = Time::deltaTime();
    const float a = joystic_value.y;
    const float e = float(stats.GetCurrentValue(StatType::energy));
    const float e_max = float(stats.GetMaxValue(StatType::energy));
    motionSpeed = 0;
    if (e_max > 0) {
        if (a > 0) {
            motionSpeed = a * base_speed * dt * e / e_max * speed_multipler;
            inertia.y = motionSpeed;
        }
        if (a < 0) {
            motionSpeed = a * back_speed * dt * e / e_max * speed_multipler;
            inertia.y = motionSpeed;
        }
    }
    inertia.y = CalculateMotionInertia(a < 0 ? motionSpeed : inertia.y, inertiaCoefficient);
    if (isGrounded)
        GroundMotion(motionSpeed);
    else
        AirMotion(motionSpeed);
}

float PlayerController::SpeedShare(float speed) const {
    const float reference = base_speed * Time::fixedDeltaTime();
    return reference > 0 ? speed / reference : 0.0f;
}

void PlayerController::Move(float speed) {
    const float height = playerHeight ? playerHeight->Value() : 0.0f;
    const glm::vec3 from = trans->position();
    const glm::vec3 step(0, height * base_speed * Time::deltaTime() * 2, speed);
    trans->SetPosition(BackOnTerrain(KeptOutOfGround(from, from + trans->rotation() * step)));
}

glm::vec3 PlayerController::BackOnTerrain(glm::vec3 to) const {
    // A step up a hillside steeper than the contacts can lift it (while descending in the air, say) can leave
    // the shape under the height field. There no contact pushes it back out, and the rays above start under the
    // surface and find nothing, so the vantrel sank on and fell out of the world. The terrain has no overhangs:
    // ground above the shape's middle means the shape is inside it, and it goes back on top.
    if (!body_shape) return to;
    const Bounds box = body_shape->bounds();
    const glm::vec3 middle = to + (box.center - (rb ? rb->position() : trans->position()));
    constexpr float Reach = 1000.0f;
    RaycastHit hit;
    if (!Physics::Raycast(middle + glm::vec3(0, Reach, 0), glm::vec3(0, -1, 0), Reach, hit,
                          Physics::LayerBit(GroundLayer)) ||
        hit.point.y <= middle.y)
        return to;
    to.y += hit.point.y - middle.y + box.extents.y;
    return to;
}

glm::vec3 PlayerController::KeptOutOfGround(const glm::vec3& from, glm::vec3 to) const {
    // The translation places the body rather than pushing it: a full-slider descent puts it 0.32 into the
    // ground each step, deeper than contacts push back, and the vantrel sank through the terrain. So a climb
    // or descent stops where the shape would meet ground, looked for under its axis where it is and where it
    // goes. Sideways motion is left to the contacts, which are quick enough for it and lift it up slopes.
    const float rise = to.y - from.y;
    if (rise == 0 || !body_shape) return to;
    glm::vec3 ends[3];
    float radius = 0;
    if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(body_shape.get())) {
        radius = capsule->radius();
        const CapsuleDirection d = capsule->direction();
        const glm::vec3 axis(d == CapsuleDirection::X, d == CapsuleDirection::Y, d == CapsuleDirection::Z);
        const glm::vec3 half = axis * std::max(0.0f, capsule->height() * 0.5f - radius);
        const glm::quat turn = trans->rotation();
        ends[0] = turn * capsule->center();
        ends[1] = turn * (capsule->center() + half);
        ends[2] = turn * (capsule->center() - half);
    } else {
        // Another shape: its box's middle, as of the last physics step.
        const Bounds box = body_shape->bounds();
        radius = box.extents.y;
        ends[0] = ends[1] = ends[2] = box.center - (rb ? rb->position() : from);
    }
    const glm::vec3 direction(0, rise < 0 ? -1.0f : 1.0f, 0);
    float allowed = std::abs(rise);
    for (const glm::vec3& at : {from, to}) {
        for (const glm::vec3& end : ends) {
            // From inside the shape at its present height, so above the ground it stands on. A ray that
            // starts inside a wall finds nothing here; the contacts deal with the wall.
            const glm::vec3 start(at.x + end.x, from.y + end.y, at.z + end.z);
            RaycastHit hit;
            if (Physics::Raycast(start, direction, radius + allowed, hit, GroundMask) && hit.distance > 0)
                allowed = std::min(allowed, std::max(0.0f, hit.distance - radius));
        }
    }
    to.y = from.y + direction.y * allowed;
    return to;
}

void PlayerController::GroundMotion(float speed) {
    if (anim) anim->SetBool(kIsGrounded, true);
    if (playerAirMotionAudioSource) playerAirMotionAudioSource->mute = true;
    if (playerMotionAudioSource) playerMotionAudioSource->mute = speed == 0;
    const float share = SpeedShare(speed);
    if (anim) anim->SetFloat(kSpeed, std::abs(share));
    if (playerMotionAudioSource)
        playerMotionAudioSource->pitch = std::clamp(share, GroundPitchMin, GroundPitchMax);
    Move(speed);
}

void PlayerController::AirMotion(float speed) {
    // With the stick released the vantrel glides on what is left of its inertia.
    if (speed == 0) speed = inertia.y;
    if (anim) anim->SetBool(kIsGrounded, false);
    LookFloat("Climb", playerHeight ? playerHeight->Value() : 0.0f);
    if (playerMotionAudioSource) playerMotionAudioSource->mute = true;
    if (playerAirMotionAudioSource) {
        playerAirMotionAudioSource->mute = false;
        playerAirMotionAudioSource->pitch = std::clamp(SpeedShare(speed) * 2, AirPitchMin, AirPitchMax);
    }
    Move(speed);
}

void PlayerController::SetIsGrounded(bool grounded) {
    if (grounded && !isGrounded && airborne_since >= 0 && Time::time() - airborne_since >= LandingDustAirTime &&
        trans)
        EffectPlayer::Play("LandingDust", trans->position());
    if (!grounded && isGrounded) airborne_since = Time::time();
    isGrounded = grounded;
    GroundStateChanged.Invoke(grounded);
}

void PlayerController::Jump() {
    if (!initialised || jumping) return;
    stats.AddValue(StatType::energy, Negated(jump_energy_price));
    if (anim) anim->SetTrigger("Jump");
    PlaySound(jump_snd);
    if (rb && jump_target) rb->SetVelocity((jump_target->position() - trans->position()) * jump_speed);
    jumping = true;
}

void PlayerController::OnCollisionEnter(const Collision&) {
    jumping = false;
}

void PlayerController::StartNeedRoutines() {
    StartRoutine("cr_EnergyConsume", cr_EnergyConsume());
    StartRoutine("cr_HungerConsume", cr_NeedConsume(StatType::hunger, hunger_consume_time));
    StartRoutine("cr_WaterConsume", cr_NeedConsume(StatType::water, water_consume_time));
}

void PlayerController::OnEnable() {
    // Routines stop with the object; the needs keep running for as long as the vantrel is in play.
    if (initialised && !IsRunning("cr_EnergyConsume")) StartNeedRoutines();
}

void PlayerController::OnDisable() {
    // Routines stop with the object; a dash cut short must not keep its speed.
    if (casting) {
        speed_multipler = speed_before_cast;
        casting = false;
    }
}

Routine PlayerController::cr_EnergyConsume() {
    // Time while moving carries over into the first refill, and time standing into the first drain.
    float t = 0;
    co_await NextFrame();
    for (;;) {
        t += Time::deltaTime();
        if (motionSpeed == 0) {
            if (t > energy_refill_time) {
                stats.Incriment(StatType::energy);
                t = 0;
            }
        } else {
            const float r = std::abs(SpeedShare(motionSpeed));
            if (r > 0 && t > normal_energy_consume_time / r) {
                stats.Decriment(StatType::energy);
                t = 0;
            }
        }
        co_await NextFrame();
    }
}

Routine PlayerController::cr_NeedConsume(StatType need, float interval) {
    for (;;) {
        co_await WaitForSeconds(interval);
        Indicator* indicator = indicators[need].get();
        if (stats[need] != 0) {
            stats.Decriment(need);
            if (indicator) indicator->SetPanic(false);
        } else {
            stats.AddValue(StatType::health, Negated(out_of_food_damage));
            if (indicator) indicator->SetPanic(true);
        }
    }
}

void PlayerController::UpdateIndicator(StatType type, int val) {
    auto it = indicators.find(type);
    if (it == indicators.end() || !it->second) return;
    const int max = stats.GetMaxValue(type);
    it->second->SetValue(max > 0 ? float(val) / float(max) : 0.0f);
}

void PlayerController::DeathCheck(StatType type, int val) {
    // Hunger at 0 ends the game at once, and so does health at 0 by any road (a blow, a thirst tick, food
    // that hurts): a vantrel never plays on at 0 health. Death itself happens only once.
    if ((type == StatType::hunger || type == StatType::health) && val <= 0) Death();
}

void PlayerController::TakeDamege(int dmg, NPCBehaviour* sender) {
    if (!initialised) return;
    stats.AddValue(StatType::health, Negated(dmg));
    if (dmg > 0 && !dead) LookTrigger("Hit");
    if (stats[StatType::health] <= 0) Death();
    if (sender) OnAttackEnemy.Invoke(*sender);
    if (damage_popup) damage_popup->Show();
}

void PlayerController::StatIncreased(StatType s_type) {
    const int value = StaticData::GetStatValue(s_type);
    stats.SetMaxValue(s_type, value);
    stats[s_type] = value;
}

void PlayerController::MuteMotionSounds() {
    if (playerMotionAudioSource) playerMotionAudioSource->mute = true;
    if (playerAirMotionAudioSource) playerAirMotionAudioSource->mute = true;
}

void PlayerController::Death() {
    // Several blows can land in the frame of death; the game ends once, with one advert.
    if (dead) return;
    dead = true;
    LookBool("Dead", true);
    // The lose screen stops the clock at once; the fall plays on through the pause.
    if (anim && anim->HasState("Death")) {
        anim->unscaled_time = true;
        anim->Play("Death");
    }
    // The flight loop too: a source plays on through the pause.
    MuteMotionSounds();
    if (MainConroller* controller = MainConroller::Instance.get()) {
        if (controller->lose_screen) controller->lose_screen->SetActive(true);
        controller->Pause();
        controller->ShowInterstitial("death");
    }
}

// Parameters only the look reads: a controller without them (a test's, an older one) is left alone.
void PlayerController::LookTrigger(std::string_view name) {
    if (anim && anim->HasParameter(name)) anim->SetTrigger(name);
}
void PlayerController::LookBool(std::string_view name, bool value) {
    if (anim && anim->HasParameter(name)) anim->SetBool(name, value);
}
void PlayerController::LookFloat(std::string_view name, float value) {
    if (anim && anim->HasParameter(name)) anim->SetFloat(name, value);
}

void PlayerController::PlaySound(const Asset<AudioClip>& clip) const {
    if (clip && Sounder::Instance) Sounder::Instance->Play(clip->name(), 1);
}

const InterractableList& PlayerController::NearObjects() {
    Prune(linked_ojects);
    return linked_ojects;
}

const InterractableList& PlayerController::Enemies() {
    Prune(linkedEnemies_objects);
    return linkedEnemies_objects;
}

IInterractable* PlayerController::TailTarget() {
    return LastOfKind(NearObjects(), InterractableType::Enemy);
}

IInterractable* PlayerController::FireballTarget() {
    return LastOfKind(Enemies(), InterractableType::Enemy);
}

int PlayerController::TailDamage() const {
    if (StaticData::PlayerLevel > DoubleBiteLevel && Random::Value() < DoubleBiteChance) return 2 * damage;
    return damage;
}

void PlayerController::AttackTail() {
    if (!initialised) return;
    stats.AddValue(StatType::energy, Negated(attack_energy_price));
    IInterractable* target = TailTarget();
    if (anim) anim->SetTrigger("AttackTail");
    PlaySound(attack_snd);
    // Creatures are the only enemies there are.
    Ref<NPCBehaviour> bitten = dynamic_cast<NPCBehaviour*>(target);
    if (!bitten) return;
    bitten->TakeDamage(TailDamage());
    if (bitten) OnAttackEnemy.Invoke(*bitten);
}

void PlayerController::InstantiateFireball() {
    if (!initialised) return;
    IInterractable* target = FireballTarget();
    PlaySound(attack_snd);
    LookTrigger("Cast");
    GameObject* made = ReadyFireball();
    if (Fireball* shot = made ? made->GetComponent<Fireball>() : nullptr) {
        // Aimed at an enemy it keeps the template's damage; thrown ahead it carries fireballDamage.
        if (target && target->GetMB())
            shot->Cast(&target->GetMB()->transform(), *trans);
        else
            shot->Cast(*trans, fireballDamage);
    } else {
        if (made) Destroy(made);
        if (!reported_no_fireball)
            Log::Warning(Str("PlayerController ", gameObject().Path(),
                             ": no fireball template with a Fireball; casts throw nothing"));
        reported_no_fireball = true;
    }
    if (casting)
        StopRoutines("cr_FireballAttackCD");
    else
        speed_before_cast = speed_multipler;
    StartRoutine("cr_FireballAttackCD", cr_FireballAttackCD());
}

GameObject* PlayerController::ReadyFireball() {
    std::erase_if(fireballs, [](const Ref<GameObject>& ball) { return !ball || ball->destroy_pending(); });
    for (const Ref<GameObject>& ball : fireballs)
        if (!ball->activeSelf()) {
            ball->GetComponent<Fireball>()->damage = fireball_template_damage;
            return ball.get();
        }
    GameObject* made = fireball ? Instantiate(fireball, trans->position(), trans->rotation()) : nullptr;
    if (Fireball* shot = made ? made->GetComponent<Fireball>() : nullptr) {
        fireball_template_damage = shot->damage;
        shot->destroy = false;
        // A copy made in play takes its room now, with the rest of its making, not at its first hit.
        shot->ReserveAhead();
        fireballs.push_back(made);
    }
    return made;
}

Routine PlayerController::cr_FireballAttackCD() {
    // A cast during a dash restarts it; the speed from before the first cast comes back either way.
    casting = true;
    speed_multipler = fireball_multipler;
    co_await WaitForSeconds(dash_time);
    speed_multipler = speed_before_cast;
    casting = false;
}

Food* PlayerController::Eatable(IInterractable* x) {
    if (!x || x->interractale_type() != InterractableType::Food) return nullptr;
    auto* food = dynamic_cast<Food*>(x);
    return food && food->enable_to_eat ? food : nullptr;
}

Food* PlayerController::FirstEatable() {
    for (const InterractableRef& r : NearObjects())
        if (Food* food = Eatable(r.get())) return food;
    return nullptr;
}

void PlayerController::ShowEatButton(Food& food) {
    if (!btn_eat_image) return;
    btn_eat_image->sprite = Food::IsWater(food.TypeOfFood()) ? drink_spr : eat_spr;
    btn_eat_image->gameObject().SetActive(true);
}

void PlayerController::HideEatButton() {
    if (btn_eat_image) btn_eat_image->gameObject().SetActive(false);
}

void PlayerController::HideAllyButton() {
    if (btn_ally_image) btn_ally_image->gameObject().SetActive(false);
}

void PlayerController::EatableFound(IInterractable& sender) {
    if (!Contains(NearObjects(), sender)) return;
    auto* food = dynamic_cast<Food*>(&sender);
    if (food && food->enable_to_eat) ShowEatButton(*food);
}

void PlayerController::EatableLost() {
    Food* next = FirstEatable();
    if (!next)
        HideEatButton();
    else if (btn_eat_image && btn_eat_image->gameObject().activeSelf())
        ShowEatButton(*next);
}

void PlayerController::Interractable_Enter(IInterractable& x) {
    Prune(linked_ojects);
    if (!Contains(linked_ojects, x)) linked_ojects.emplace_back(x);
    const InterractableType kind = x.interractale_type();
    if (kind == InterractableType::Food) EatableFound(x);
    if (kind == InterractableType::Ally) FoundAlly(x);
}

void PlayerController::Interractable_Exit(IInterractable& x) {
    Remove(linked_ojects, x);
    const InterractableType kind = x.interractale_type();
    if (kind == InterractableType::Food) EatableLost();
    if (kind == InterractableType::Ally) AllyLost();
}

void PlayerController::InterractableEnemy_Enter(IInterractable& x) {
    Prune(linkedEnemies_objects);
    // Built only when someone reads it: the searcher meets enemies many times a minute.
    if (Log::Wanted(LogLevel::Info))
        Log::Info(Str("+", InterractableName(x), " Current list: ", linkedEnemies_objects.size()));
    if (!Contains(linkedEnemies_objects, x)) linkedEnemies_objects.emplace_back(x);
    const InterractableType kind = x.interractale_type();
    if (kind == InterractableType::Food) EatableFound(x);
    if (kind == InterractableType::Ally) FoundAlly(x);
}

void PlayerController::InterractableEnemy_Exit(IInterractable& x) {
    Prune(linkedEnemies_objects);
    if (Log::Wanted(LogLevel::Info))
        Log::Info(Str("-", InterractableName(x), " Current list: ", linkedEnemies_objects.size()));
    Remove(linkedEnemies_objects, x);
    // The eat and ally buttons follow what is within reach, which is the near list.
    const InterractableType kind = x.interractale_type();
    if (kind == InterractableType::Food) EatableLost();
    if (kind == InterractableType::Ally) AllyLost();
}

void PlayerController::Eat() {
    if (!initialised) return;
    // The first food in reach, and whether another was in reach with it.
    Food* first = nullptr;
    bool more_foods = false;
    for (const InterractableRef& r : NearObjects())
        if (Food* food = Eatable(r.get())) {
            if (first) {
                more_foods = true;
                break;
            }
            first = food;
        }
    if (!first) return;

    Ref<Food> f = first;
    const FoodType type = f->TypeOfFood();
    // A copy: a need's change handlers may end the game, and nothing must edit the list under the loop. A
    // food's few values are copied in place, without the heap.
    std::array<StatValuePair, 8> few_gains;
    std::vector<StatValuePair> many_gains;
    std::span<const StatValuePair> gains;
    if (f->values.size() <= few_gains.size()) {
        std::copy(f->values.begin(), f->values.end(), few_gains.begin());
        gains = std::span<const StatValuePair>(few_gains.data(), f->values.size());
    } else {
        many_gains = f->values;
        gains = many_gains;
    }
    for (const StatValuePair& gain : gains) stats.AddValue(gain.type, gain.value);

    switch (type) {
        case FoodType::WaterSingle:
        case FoodType::WaterEndless:
            PlaySound(drink_snd);
            break;
        case FoodType::FoodSingle:
            f->Eated();
            // OnEat's subscribers may have removed it already, or destroyed it.
            if (f) {
                Remove(linked_ojects, *f);
                Remove(linkedEnemies_objects, *f);
            }
            break;
        case FoodType::FoodEndless:
            break;
    }
    const bool water = type == FoodType::WaterSingle || type == FoodType::WaterEndless;
    LookBool("Drinking", water);
    // At the beak, whatever the size of the lake or the tree it came from.
    const glm::vec3 beak = trans->position() + trans->forward() * 0.9f + glm::vec3(0, 0.3f, 0);
    EffectPlayer::Play(water ? "DrinkSplash" : "EatBurst", beak);
    if (anim) anim->SetTrigger("Event");

    // Another food in reach keeps the button up, showing what the next press eats; an endless water source
    // keeps it up by itself. Otherwise the player leaves and comes back to eat again.
    Food* next = more_foods ? FirstEatable() : nullptr;
    if (next)
        ShowEatButton(*next);
    else
        HideEatButton();
    if (type == FoodType::WaterEndless && f) EatableFound(*f);
}

}  // namespace vantrel
