#include "core/InGamePopup.h"

#include <cmath>

#include <glm/trigonometric.hpp>

#include "core/MonoPull.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "player/PlayerController.h"

namespace vantrel {

VANTREL_COMPONENT(InGamePopup);

void InGamePopup::Visit(Fields& f) {
    f("text", text);
    f("TTL", TTL);
    f("speed", speed);
    f("fade_time", fade_time);
}

void InGamePopup::ReserveRoom() {
    if (text) text->text.reserve(TextRoom);
}

Transform* InGamePopup::ViewCamera() {
    if (PlayerController* player = PlayerController::OfScene(); player && player->camera)
        return &player->camera->transform();
    // A scene without the vantrel (a test stage, a menu) still has its main camera to turn to.
    Camera* camera = Camera::main();
    return camera ? &camera->transform() : nullptr;
}

void InGamePopup::Show(const glm::vec3& point, const Color& col, std::string_view val, float ttl) {
    gameObject().SetActive(true);
    transform().SetPosition(point);
    if (text) {
        text->color = col;
        text->text.assign(val);
    }
    color = col;
    special_ttl = ttl != 0 ? ttl : TTL;
    // A popup shown again before its life ended starts over rather than running two lives at once.
    StopRoutines("cr_Flash");
    StartRoutine("cr_Flash", cr_Flash());
    if (text) text->sorting_order = 10;
}

void InGamePopup::FaceCamera() {
    Transform* camera = ViewCamera();
    if (!camera) return;
    glm::vec3 to_camera = camera->position() - transform().position();
    // Straight above or below there is no heading to take; the popup keeps the one it has.
    if (to_camera.x * to_camera.x + to_camera.z * to_camera.z < 1e-8f) return;
    float heading = glm::degrees(std::atan2(to_camera.x, to_camera.z));
    // The text reads along its forward axis, so it looks away from the camera, upright.
    transform().SetRotation(Euler(0, heading + 180.0f, 0));
}

void InGamePopup::BackToPool() {
    if (MonoPull::Instance) MonoPull::Instance->Return(&gameObject(), PoolKey);
    // A popup the pool does not own (it logged that) still ends its life hidden.
    if (gameObject().activeSelf()) gameObject().SetActive(false);
}

Routine InGamePopup::cr_Flash() {
    float t = 0;
    if (!(special_ttl > 0)) {
        BackToPool();
        co_return;
    }
    for (;;) {
        co_await NextFrame();
        FaceCamera();
        float dt = Time::deltaTime();
        t += dt;
        transform().Translate(glm::vec3(0, speed * dt, 0), Space::Self);
        float alpha = 1;
        if (t >= special_ttl - fade_time) alpha = fade_time > 0 ? (special_ttl - t) / fade_time : 0.0f;
        if (text) text->color = Color(color.r, color.g, color.b, alpha < 0 ? 0.0f : alpha);
        if (t >= special_ttl) break;
    }
    BackToPool();
}

}  // namespace vantrel
