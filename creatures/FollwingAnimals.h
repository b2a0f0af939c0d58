#pragma once
// An animal that follows the player: it always turns toward the player and walks after it, at the player's
// own speed, while the player is farther than its range.
#include <glm/gtc/quaternion.hpp>

#include "platform/animation/Animator.h"
#include "platform/scene/Behaviour.h"

namespace vantrel {

class FollwingAnimals : public Behaviour {
public:
    static constexpr float CheckInterval = 1;

    // A squared distance: 81 is 9 units.
    float Sqr_Range = 81;
    float rotation_speed = 5;
    // Replaced by the player's base_speed before the first frame.
    float move_speed = 0;
    Ref<Animator> anim;
    Ref<Transform> player;
    glm::quat target_rotation{1, 0, 0, 0};

    void Visit(Fields& f) override;
    void Start() override;
    void FixedUpdate() override;

    bool out_of_range() const { return out_of_range_; }
    // Also sets the animator bool "Walk".
    void SetOutOfRange(bool value);

private:
    Routine cr_CheckRange();

    bool out_of_range_ = false;
};

}  // namespace vantrel
