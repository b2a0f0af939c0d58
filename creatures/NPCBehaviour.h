#pragma once
// A creature or person of the world (not the player, not an ally): it idles and wanders on a timer, charges
// or flees when provoked, calms down far from the player, takes hits, dies into a corpse that can be eaten,
// and reports its death and its removal.
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "creatures/AnimationEventRef.h"
#include "creatures/HealthIndicator.h"
#include "platform/animation/Animator.h"
#include "platform/base/Event.h"
#include "platform/physics/SphereCollider.h"
#include "player/Food.h"

namespace vantrel {

class PlayerController;

enum class NPCType : int {
    Horse = 0,
    Wolf = 1,
    Fox = 2,
    Snake = 3,
    Boar = 4,
    Bear = 5,
    vantrel = 6,
    Unicorn = 7,
    Wizard = 8,
    Peasant = 9,
    Default = 10
};

class NPCBehaviour : public Food {
public:
    // Idle and Walk are calm, Agressive and Panic aroused.
    enum class States : int { Idle = 0, Walk = 1, Agressive = 2, Panic = 3 };

    // How often the range routine looks at the player, seconds.
    static constexpr float CheckRangeInterval = 0.6f;
    // Where a damage text appears, in the head's own axes.
    static constexpr glm::vec3 DamageTextOffset{2, 1, -4};

    NPCType npc_type = NPCType::Default;
    // Provocation makes it flee rather than attack.
    bool coward = false;
    // It turns hostile by itself once the player is within distanceAgressive.
    bool agressive = false;
    bool eatable_corpse = true;
    // Gold for the kill.
    int reward = 0;
    // Never recycled for being far from the player.
    bool dontDestroy = false;
    // Chance that a calm period is spent walking rather than standing.
    float mobility = 0.5f;
    float rotation_speed = 5;
    float walk_speed = 1;
    float min_state_time = 2;
    float max_state_time = 5;
    float dash_speed = 4;
    float attack_cd = 1;
    float attack_range = 2;
    float calm_down_distance = 30;
    float dead_timer = 10;
    int damage = 5;
    int max_hp = 100;
    // A squared distance.
    float distanceAgressive = 100;
    Ref<Animator> anim;
    Ref<AnimationEventRef> anim_ref;
    // Optional; skipped unless active and enabled.
    Ref<HealthIndicator> indicator;
    Ref<Transform> head;
    Ref<SphereCollider> InteractableTrigger;
    std::string attack_snd;
    std::string hit_snd;
    std::string die_snd;

    Ref<PlayerController> player;
    Ref<Transform> trans;
    // What it faces in battle.
    Ref<Transform> target;
    States state = States::Idle;
    float speed = 0;
    glm::quat target_rotation{1, 0, 0, 0};
    glm::vec3 direction{0.0f};
    float sqrMagnitudeToPlayer = 0;
    int hp = 0;

    Event<NPCBehaviour&> OnDeath;
    // Raised dead_timer seconds after the death, when the corpse should leave the world.
    Event<NPCBehaviour&> OnDestroy;

    void Visit(Fields& f) override;
    void Awake() override;

    // Food while it may be eaten, an enemy otherwise.
    InterractableType interractale_type() const override;
    // Readies it for play: full health, calm, routines running, not edible. Called on every entry into play.
    virtual void Init();
    // One strike at the player; the attack state calls it through the relay.
    virtual void Attack();

    void SetState(States val);
    void ToBattleState();
    void ToSimpleState();
    void TakeDamage(int damage);
    void ActivateAttackTrigger();

    int HP() const { return hp; }
    void SetHP(int value) { hp = value; }
    bool Dead() const { return hp <= 0; }
    float DistanceToPlayer() const;
    bool Calm() const { return state == States::Idle || state == States::Walk; }
    // Init found it marked as food, or without its relay: it takes no part in play and stays edible.
    bool Inert() const { return inert; }

    void SetIdle(bool value);
    void SetWalk(bool value);
    bool Agrro() const;
    void SetAgrro(bool value);
    bool AttackRange() const;
    void SetAttackRange(bool value);

    void FixedUpdate() override;

    // Every NPC that has been active, in order of first activation: the spawned and the placed ones.
    static const std::vector<Ref<NPCBehaviour>>& Known();

private:
    Routine cr_StateTimer();
    Routine cr_CheckRange();
    Routine cr_AttackCD();
    Routine cr_Die();

    void ChooseRandomHeading();
    void SimpleMotion(float step);
    void BattleMotion(float step);
    // The hit counts as a bite for the current Bite mission instead of hurting.
    bool CountsAsBite() const;
    void ShowDamage(int damage);
    void Die();
    void PlaySound(const std::string& name) const;
    Transform& Head() const;
    PlayerController* Player() const;

    bool inert = false;
    // Until a first heading is chosen the NPC keeps its own.
    bool heading_chosen = false;
};

}  // namespace vantrel

VANTREL_ENUM_NAMES(vantrel::NPCType, "Horse", "Wolf", "Fox", "Snake", "Boar", "Bear", "vantrel", "Unicorn",
                   "Wizard", "Peasant", "Default");
VANTREL_ENUM_NAMES(vantrel::NPCBehaviour::States, "Idle", "Walk", "Agressive", "Panic");
