#pragma once
// The health bar floating over a creature: a background and a fill sprite whose width shows the health left;
// it keeps upright facing the player's camera and fades in and out.
#include <glm/vec3.hpp>

#include "platform/scene/Behaviour.h"
#include "platform/ui/SpriteRenderer.h"

namespace vantrel {

class HealthIndicator : public Behaviour {
public:
    Ref<SpriteRenderer> sr_fill;
    Ref<SpriteRenderer> sr_back;
    // Seconds of the fade in, and of the fade out.
    float anim_time = 0.5f;

    Ref<Transform> fill_trans;
    // The fill's horizontal scale when full, found at the first Init.
    float base_x_scale = 1;
    float x_scale = 1;
    glm::vec3 tmp_vect{1, 1, 1};
    bool inited = false;

    void Visit(Fields& f) override;

    // Only the first call measures the full bar; later ones keep it.
    void Init();
    // 0 empty, 1 full.
    float value() const;
    void SetValue(float value);
    void Show();
    void Hide();

    void Update() override;

private:
    Routine cr_FadeIn();
    Routine cr_FadeOut();
    void SetAlpha(float alpha);
    float Share(float seconds) const;
};

}  // namespace vantrel
