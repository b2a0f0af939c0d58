#include "creatures/HealthIndicator.h"

#include <algorithm>

#include "core/InGamePopup.h"
#include "creatures/Heading.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "player/PlayerController.h"

namespace vantrel {

VANTREL_COMPONENT(HealthIndicator);

void HealthIndicator::Visit(Fields& f) {
    f("sr_fill", sr_fill);
    f("sr_back", sr_back);
    f("anim_time", anim_time);
}

void HealthIndicator::Init() {
    if (inited || !sr_fill) return;
    fill_trans = &sr_fill->transform();
    base_x_scale = x_scale = fill_trans->localScale().x;
    inited = true;
}

float HealthIndicator::value() const {
    return base_x_scale != 0 ? x_scale / base_x_scale : 0;
}

void HealthIndicator::SetValue(float value) {
    x_scale = base_x_scale * value;
    if (fill_trans) fill_trans->SetLocalScale({x_scale, tmp_vect.y, tmp_vect.z});
}

void HealthIndicator::Show() {
    StartRoutine("cr_FadeIn", cr_FadeIn());
}

void HealthIndicator::Hide() {
    StartRoutine("cr_FadeOut", cr_FadeOut());
}

void HealthIndicator::Update() {
    Transform* eye = nullptr;
    if (PlayerController* player = PlayerController::Instance.get(); player && player->camera)
        eye = &player->camera->transform();
    if (!eye) eye = InGamePopup::ViewCamera();
    if (!eye) return;
    // A world sprite reads unmirrored from behind its +Z, so the bar's +Z points from the camera to it.
    Transform& self = transform();
    // Its own turn is read only where it is kept: straight above or below the camera.
    const glm::vec3 to_bar = self.position() - eye->position();
    self.SetRotation(HasHeading(to_bar) ? YawLookRotation(to_bar, glm::quat()) : self.rotation());
}

float HealthIndicator::Share(float seconds) const {
    // A fade of no length is over at once.
    return anim_time > 0 ? std::clamp(seconds / anim_time, 0.0f, 1.0f) : 1.0f;
}

Routine HealthIndicator::cr_FadeIn() {
    float elapsed = 0;
    do {
        co_await NextFrame();
        elapsed += Time::deltaTime();
        SetAlpha(Share(elapsed));
    } while (elapsed < anim_time);
}

Routine HealthIndicator::cr_FadeOut() {
    float remaining = anim_time;
    do {
        co_await NextFrame();
        remaining -= Time::deltaTime();
        SetAlpha(anim_time > 0 ? Share(remaining) : 0.0f);
    } while (remaining > 0);
}

void HealthIndicator::SetAlpha(float alpha) {
    Color c{1, 1, 1, alpha};
    if (sr_fill) sr_fill->color = c;
    if (sr_back) sr_back->color = c;
}

}  // namespace vantrel
