#pragma once
// The vantrel: walks, turns and flies under the joystick and the height slider, glides on inertia, jumps;
// keeps its four needs (drain, refill, damage, death); bites, casts fireballs, eats and drinks what is near.
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/CD_Button.h"
#include "core/DamagePopup.h"
#include "core/Indicator.h"
#include "core/PlayerStats.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Event.h"
#include "platform/content/SceneBuilder.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraFollow.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "player/Food.h"
#include "player/HeightSlider.h"
#include "player/IInterractable.h"
#include "player/InterractableSercher.h"

namespace vantrel {

class Ally;
class NPCBehaviour;

class PlayerController : public Behaviour {
public:
    static inline Ref<PlayerController> Instance;
    // The game-scene controller's player, or the live instance in a scene without one.
    static PlayerController* OfScene();

    // The stick's turning dead zone, and what is taken off beyond it.
    static constexpr float TurnDeadZone = 0.5f;
    static constexpr float TurnOffset = 0.2f;
    // Inertia that rounds (to two decimals) to this or less has died out.
    static constexpr float InertiaRest = 0.1f;
    static constexpr float GroundPitchMin = 0.65f, GroundPitchMax = 1.0f;
    static constexpr float AirPitchMin = 0.8f, AirPitchMax = 2.0f;
    static constexpr int GroundLayer = 12, SecondGroundLayer = 23;
    static constexpr uint32_t GroundMask =
        Physics::LayerBit(GroundLayer) | Physics::LayerBit(SecondGroundLayer);
    // From player level 21 a bite deals double damage one time in five.
    static constexpr int DoubleBiteLevel = 20;
    static constexpr float DoubleBiteChance = 0.2f;

    // Locomotion.
    float base_speed = 0;
    float back_speed = 0;
    // Degrees per second per unit of effective stick input.
    float rotation_speed = 0;
    // Times the vector to jump_target gives the jump velocity.
    float jump_speed = 0;
    // Decay of the forward inertia per second of physics time, and of the turning inertia per second.
    float inertiaCoefficient = 0;
    float inertiaRotationCoefficient = 0;
    Ref<HeightSlider> playerHeight;
    Ref<Transform> jump_target;
    Ref<Animator> anim;
    Ref<AudioSource> playerMotionAudioSource;
    Ref<AudioSource> playerAirMotionAudioSource;
    Asset<AudioClip> jump_snd;
    int jump_energy_price = 0;
    Ref<Camera> camera;
    // The point companions follow.
    Ref<Transform> allyTarget;
    // The jump has no cooldown (it waits for the vantrel to touch something) and there is no dash; a dash
    // button set in content is hidden. These tuned values stay for content that sets them.
    float jump_cd = 0;
    float dash_cd = 0;
    int dash_energy_price = 0;
    int fireballAttack_energy_price = 0;
    float maxVelocityChange = 0;
    Ref<Button> jump_button;
    Ref<Button> dash_button;
    // Multiplies the commanded forward and backward speed; a fireball cast sets it to fireball_multipler
    // for dash_time seconds, a short dash.
    float speed_multipler = 1;

    // Needs.
    // Seconds per energy point while moving at full stick and full energy, and per point regained standing.
    float normal_energy_consume_time = 1;
    float energy_refill_time = 0.1f;
    float hunger_consume_time = 2;
    float water_consume_time = 5;
    // Health lost on a hunger or water tick that finds the need empty.
    int out_of_food_damage = 5;
    Ref<Indicator> hp_indicator;
    Ref<Indicator> enrg_indicator;
    Ref<Indicator> hunger_indicator;
    Ref<Indicator> water_indicator;
    Ref<DamagePopup> damage_popup;

    // Actions.
    int damage = 5;
    int attack_energy_price = 0;
    float attack_cd = 0;
    Ref<CD_Button> attack_button;
    Ref<InterractableSercher> inter_serch;
    Ref<InterractableSercher> enemy_inter_serch;
    // Its object is the eat button, shown and hidden.
    Ref<Image> btn_eat_image;
    Asset<Sprite> eat_spr;
    Asset<Sprite> drink_spr;
    Ref<Image> btn_ally_image;
    // The ally button's pictures: recruit a wild vantrel, breed with a companion.
    Asset<Sprite> ally_spr;
    Asset<Sprite> baby_spr;
    // Seconds during which no further capacity message is shown, and whether one may be shown now.
    float ally_info_popup_delay = 15;
    bool ally_info_popup_enable = true;
    // Played when a vantrel joins the herd and when a baby hatches.
    Asset<AudioClip> tame_snd;
    Asset<AudioClip> baby_snd;
    Asset<AudioClip> attack_snd;
    Asset<AudioClip> drink_snd;
    Asset<Prefab> fireball;
    // Damage of a fireball cast with no enemy in range.
    int fireballDamage = 0;
    float fireball_multipler = 0;
    float dash_time = 0;

    Event<bool> GroundStateChanged;
    // The NPC the vantrel bit or that hurt it.
    Event<NPCBehaviour&> OnAttackEnemy;

    void Visit(Fields& f) override;
    // "Jump", "AttackTail", "InstantiateFireball", "Eat" and "AddAlly" come from the on-screen buttons.
    void Messages(MessageTable& m) override;

    // Sets the vantrel up; the game-scene controller calls it once while the scene boots. A scene without one
    // (a test level) gets it before the first frame.
    void Init();
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnEnable() override;
    void OnDisable() override;

    glm::vec3 position() const { return transform().position(); }
    PlayerStats& Stats() { return stats; }
    const PlayerStats& Stats() const { return stats; }
    bool IsGrounded() const { return isGrounded; }
    void SetIsGrounded(bool grounded);
    bool Jumping() const { return jumping; }
    // The forward distance commanded for the latest physics step; negative when backing.
    float MotionSpeed() const { return motionSpeed; }
    bool Dead() const { return dead; }

    void Jump();

    void TakeDamege(int dmg, NPCBehaviour* sender);
    void StatIncreased(StatType s_type);
    // Ends the game behind the lose screen; only the first call does anything.
    void Death();
    void UpdateIndicator(StatType type, int val);

    void AttackTail();
    void InstantiateFireball();
    void Eat();
    // Shows the eat button for an eatable food of the near list (also a fresh corpse).
    void EatableFound(IInterractable& sender);

    // The ally button: offered for a wild vantrel or a companion without a baby when the player level allows.
    void AllyFound(Ally& a);
    // The ally button's press: recruits the first vantrel of the near list, or breeds with it.
    void AddAlly();
    // A baby of the companion, set down beside the vantrel and in the herd; null when the companion has no
    // usable baby template.
    Ally* MakeBaby(Ally& parent);
    // Counts a new member of the herd and gives its place in the herd's formation (from 0).
    int JoinHerd() { return herd_joined++; }

    void Interractable_Enter(IInterractable& x);
    void Interractable_Exit(IInterractable& x);
    void InterractableEnemy_Enter(IInterractable& x);
    void InterractableEnemy_Exit(IInterractable& x);

    // The near list and the enemy list, in order of entry, without entries whose objects are gone.
    const InterractableList& NearObjects();
    const InterractableList& Enemies();
    // What the tail attack bites: the most recently entered enemy of the near list; null when none.
    IInterractable* TailTarget();
    // Tells the follow camera about prey within reach of the tail, so it stays on screen.
    void KeepPreyInView();
    void LookTrigger(std::string_view name);
    void LookBool(std::string_view name, bool value);
    void LookFloat(std::string_view name, float value);
    // What a fireball is aimed at: the most recently entered enemy of the enemy list; null when none.
    IInterractable* FireballTarget();
    // The damage of one bite, doubled now and then from player level 21.
    int TailDamage() const;

private:
    void Rotation();
    void CalculateRotationInertia();
    float CalculateMotionInertia(float v, float c) const;
    void GroundMotion(float speed);
    void AirMotion(float speed);
    // A commanded per-step distance as a share of base_speed per step: 1 at full stick and full energy.
    float SpeedShare(float speed) const;
    void Move(float speed);
    // `to` with its height changed no further than the vantrel's shape can go from `from` without entering
    // ground.
    glm::vec3 KeptOutOfGround(const glm::vec3& from, glm::vec3 to) const;
    // `to`, lifted back on top of the terrain when the shape's middle has ended up under it.
    glm::vec3 BackOnTerrain(glm::vec3 to) const;

    void StartNeedRoutines();
    Routine cr_EnergyConsume();
    // The hunger and the water routines: one tick of `need` every `interval` seconds.
    Routine cr_NeedConsume(StatType need, float interval);
    Routine cr_FireballAttackCD();
    Routine cr_AllyPopupInfoTimer();
    // The picture the ally button would show for the vantrel now: none when nothing would be offered.
    const Asset<Sprite>* AllyOffer(const Ally& a) const;
    void ShowAllyButton(Ally& a, const Asset<Sprite>& picture);
    // After a vantrel left reach: the button offers the next vantrel in reach that it may, or hides.
    void AllyLost();
    // The message line, when it may speak: at most one capacity message per ally_info_popup_delay seconds.
    void AllyInfoPopup(const std::string& text);
    // A fireball ready to cast: one that has finished its flight, else a new copy of the template; null when
    // there is no template.
    GameObject* ReadyFireball();

    // Ends the game when hunger or health reaches 0.
    void DeathCheck(StatType type, int val);
    void PlaySound(const Asset<AudioClip>& clip) const;
    void MuteMotionSounds();

    // Eatable: reports Food, is a Food and may be eaten.
    static Food* Eatable(IInterractable* x);
    Food* FirstEatable();
    void ShowEatButton(Food& food);
    void HideEatButton();
    void HideAllyButton();
    // AllyFound for an entry of kind Ally that is an Ally.
    void FoundAlly(IInterractable& x);
    // After a food left: hides the button when nothing eatable is left, else shows the right picture.
    void EatableLost();

    Transform* trans = nullptr;
    Ref<Rigidbody> rb;
    // The vantrel's solid shape, kept out of the ground by KeptOutOfGround.
    Ref<Collider> body_shape;
    Ref<CameraFollow> camera_follow;
    glm::vec2 joystic_value{0.0f};
    float motionSpeed = 0;
    // x: turning, degrees per frame; y: forward, distance per physics step.
    glm::vec2 inertia{0.0f};
    bool jumping = false;
    bool isGrounded = false;
    PlayerStats stats{0, 0, 0, 0};
    std::map<StatType, Ref<Indicator>> indicators;
    InterractableList linked_ojects;
    InterractableList linkedEnemies_objects;
    SubscriptionSet subscriptions;
    // The multiplier a fireball dash restores when it ends.
    float speed_before_cast = 1;
    bool casting = false;
    bool initialised = false;
    bool dead = false;
    // When the vantrel last left the ground, for the dust of a real landing (not a step over a seam).
    double airborne_since = -1;
    bool reported_no_fireball = false;
    // The vantrel the ally button was last offered for: a press recruits or breeds that one.
    Ref<Ally> offered_ally;
    int herd_joined = 0;
    // The fireballs this vantrel has made: each hides after its flight and is cast again, so steady play
    // builds no objects.
    std::vector<Ref<GameObject>> fireballs;
    // An aimed cast carries the template's damage, which a straight cast overwrote on a reused fireball.
    int fireball_template_damage = 0;
};

}  // namespace vantrel
