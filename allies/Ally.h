#pragma once
// A vantrel that can join the player's herd. A wild one stands where it was placed; a companion or a baby
// follows the point behind the player, keeps to the player's height, turns on whatever the player fights and
// bites it on its attack clip's cue, and goes back to following once the fight has been quiet for a while.
#include <string>

#include <glm/vec3.hpp>

#include "creatures/AnimationEventRef.h"
#include "creatures/NPCBehaviour.h"
#include "platform/animation/Animator.h"
#include "platform/base/Event.h"
#include "platform/content/SceneBuilder.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Transform.h"
#include "player/IInterractable.h"

namespace vantrel {

class NPCBehaviour;
class PlayerController;
class Rigidbody;

class Ally : public Behaviour, public IInterractable {
public:
    // How often the range routine measures the distance to the target, seconds.
    static constexpr float CheckRangeInterval = 0.1f;
    // Only soft ground counts for the animator's "IsGrounded" (the ground checker); a companion keeps out of
    // every ground there is, rock and buildings included.
    static constexpr int GroundLayer = 12;
    static constexpr uint32_t SolidGroundMask = Physics::LayerBit(12) | Physics::LayerBit(23);
    // The ground probe starts this far above the feet, so a companion walks up slopes and kerbs.
    static constexpr float StepHeight = 1.5f;

    // Belongs to the player's herd.
    bool ally = false;
    // A baby, or a companion that has had its baby.
    bool child_flag = false;
    // Forward and vertical speed, units per second.
    float move_speed = 0;
    float rotation_speed = 1;
    // One bite.
    int damage = 0;
    // Squared distances: to the enemy within which it stops and bites, and to its follow point within which it
    // stops.
    float attack_range_sqr = 0;
    float follow_range_sqr = 0;
    // Seconds it stays on an enemy after the player's last fight.
    float agrro_time = 0;
    // Seconds between bites.
    float attack_cd = 0;
    Ref<Animator> anim;
    Ref<AnimationEventRef> anim_event;
    // What a baby of this companion is made from.
    Asset<Prefab> baby;
    // What the player knows it by: the statistics screen's herd shows it.
    std::string nickname;
    // Played on every bite; empty is silence.
    std::string bite_snd;
    // Layers a wild one stands on: before its first frame it settles on the first of them under (or over) the
    // spot it was put at. 0 leaves it where it was put.
    int ground_mask = 0;

    // Raised when it joins the herd.
    Event<Ally&> OnTame;

    float current_attack_cd = 0;
    float current_agrro_time = 0;
    // The NPC it fights.
    Ref<NPCBehaviour> enemy;
    Ref<PlayerController> player;
    // The enemy, or the player's follow point.
    Ref<Transform> target;
    // Farther from the target than its current range.
    bool out_of_range = false;
    glm::vec3 initialPosition{0.0f};
    bool isGrounded = false;
    // Its place in the herd's formation, from the follow point in the player's frame.
    glm::vec3 formation_offset{0.0f};
    static constexpr float FormationSpacing = 2.5f;
    // From the follow point (on the player's right) to its mirror on the left, and the lift of every other row.
    static constexpr float FormationMirror = 10, FormationRise = 1.5f;

    void Visit(Fields& f) override;
    void Messages(MessageTable& m) override;

    InterractableType interractale_type() const override { return InterractableType::Ally; }
    Component* GetMB() override { return this; }

    // Joins the herd: the player's recruiting and breeding call it, and the roster at scene start.
    void AddToHerd();
    // Marks it as having had its baby (the player's breeding sets the flag itself).
    void MakeBaby();
    bool AttackingEnemy() const { return bool(enemy); }
    bool IsGrounded() const { return isGrounded; }
    void SetIsGrounded(bool grounded);
    // Writes the animator's "IsGrounded" from the stored flag, whatever it is given.
    void GroundStateChanged(bool grounded);
    // The bite, on the attack clip's cue through the relay.
    void AE_Attack();

    // Where it heads: the enemy, or its own place by the player's follow point.
    glm::vec3 TargetPoint() const;
    // The formation's place for the n-th member to join (from 0): both sides of the player, rows trailing back.
    static glm::vec3 FormationPlace(int slot);
    // What it is doing, for dumps and checks: "wild", "following" or "fighting".
    const char* StateName() const;
    // Puts it on the ground where it would stand inside it; the roster and breeding place allies with it.
    void KeepOutOfGround();
    // Puts it on the first ground of ground_mask straight above or below; false when there is none.
    bool SettleOnGround();

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnEnable() override;

private:
    Routine cr_CheckRange();
    // The player's fight event: the first enemy sticks, every fight renews the aggression.
    void FightHandler(NPCBehaviour& npc);
    Transform* FollowPoint() const;
    // `to` raised onto the ground under it when it would be inside it.
    glm::vec3 AboveGround(glm::vec3 to) const;

    Rigidbody* Body();

    Ref<Rigidbody> body;
    bool body_looked_up = false;
    Subscription fight;
};

}  // namespace vantrel
