#pragma once
// A creature or person of the world (not the player, not an ally): it idles and wanders on a timer, charges
// or flees when provoked, calms down far from the player, takes hits, dies into a corpse that can be eaten,
// and reports its death and its removal. It walks on the ground and keeps out of water.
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

class Collider;
class PlayerController;
class Rigidbody;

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
    // Soft ground (layer 12) and rock (layer 23): what feet stand on unless the content says otherwise.
    static constexpr int DefaultGroundLayers = (1 << 12) | (1 << 23);
    // The ground probe starts this far above the feet, so a creature walks up anything lower (a kerb, a low
    // boulder, the next stretch of a steep slope at full speed) and under anything higher.
    static constexpr float StepHeight = 0.6f;
    // How far below the feet the probe still finds ground.
    static constexpr float GroundReach = 500.0f;
    // The most the solver moves a creature in one step when it pushes it out of what it stands in.
    static constexpr float MaxGroundPush = 0.5f;
    // A probe is a ray through the whole world, so a creature probes again only once it has moved this far
    // from the last one (every step at a dash, every few at a walk) or this many steps have passed (standing,
    // it still notices the ground change under it); in between it follows the plane the probe found.
    static constexpr float ProbeSpacing = 0.15f;
    static constexpr int ProbeRefreshSteps = 25;
    // Steeper than this is a wall, not a plane to follow.
    static constexpr float MinGroundNormalY = 0.2f;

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
    // Bit per layer that its feet stand on.
    int ground_layer_mask = DefaultGroundLayers;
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

    // Food while it may be eaten, an enemy otherwise.
    InterractableType interractale_type() const override;
    // Readies it for play: full health, calm, routines running, not edible. Called on every entry into play.
    virtual void Init();
    // Puts its callback into its animation-event relay, once for as long as the relay keeps it; Init does
    // this too, and the population does it ahead for creatures resting in the pool.
    void WireAnimationEvents();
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
    // Out of the world its colliders leave every volume without being told.
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Puts its feet on the ground straight under it and stops its body's drift, as every physics step does
    // for the living and the dead. False, with its height kept, where there is no ground under it.
    bool FollowGround();
    // Touching a body of water now.
    bool InWater() const { return water_contacts > 0; }
    // A body of water: a trigger volume that is an endless drink (a lake, a river), not a barrel or a well.
    static bool IsWater(const Collider& c);

protected:
    // Waits attack_cd seconds, then lets the attack play again.
    Routine cr_AttackCD();
    void PlaySound(const std::string& name) const;
    PlayerController* Player() const;
    // Back in the world after its object was switched off alive (which stopped its routines): the range
    // check and the calm timer run again, and an attack cut short may play again. Nothing else changes.
    void ResumeRoutines();
    bool Initialised() const { return initialised; }

private:
    Routine cr_StateTimer();
    Routine cr_CheckRange();
    Routine cr_Die();

    void ChooseRandomHeading();
    void SetHeading(const glm::vec3& horizontal);
    // In water, a calm or fleeing creature heads for the shore instead of where it was going.
    void HeadForShore();
    // One step of motion from `at` facing `facing`, both updated.
    void SimpleMotion(float step, glm::vec3& at, glm::quat& facing);
    void BattleMotion(float step, glm::vec3& at, glm::quat& facing);
    glm::vec3 WithoutGroundPush(const glm::vec3& position) const;
    // Moves `at` down or up onto the ground under it; false, leaving it, where there is none.
    bool PlaceOnGround(glm::vec3& at);
    void Grounded(const glm::vec3& at);
    // The hit counts as a bite for the current Bite mission instead of hurting.
    bool CountsAsBite() const;
    void ShowDamage(int damage);
    void Die();
    Transform& Head() const;

    bool inert = false;
    bool initialised = false;
    // Until a first heading is chosen the NPC keeps its own.
    bool heading_chosen = false;
    Ref<Rigidbody> body;
    // Its colliders' contacts with water volumes, and the way out of the water it touches.
    int water_contacts = 0;
    glm::vec3 shore_heading{0.0f};
    // Where the last step put its feet; where the last probe found ground, the normal there, and how many
    // steps ago.
    bool grounded = false;
    glm::vec3 placed_at{0.0f};
    glm::vec3 probed_at{0.0f};
    glm::vec3 ground_normal{0, 1, 0};
    int steps_since_probe = ProbeRefreshSteps;
    // Said once until it finds ground again, not every step.
    bool ground_lost_reported = false;
    // The relay and its Init count when this creature last put its callback in.
    Ref<AnimationEventRef> anim_ref_wired;
    uint64_t anim_ref_inits = 0;
};

}  // namespace vantrel

VANTREL_ENUM_NAMES(vantrel::NPCType, "Horse", "Wolf", "Fox", "Snake", "Boar", "Bear", "vantrel", "Unicorn",
                   "Wizard", "Peasant", "Default");
VANTREL_ENUM_NAMES(vantrel::NPCBehaviour::States, "Idle", "Walk", "Agressive", "Panic");
