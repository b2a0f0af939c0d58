#pragma once
// A floating text in the world (gold, damage, food): it rises, turns its readable side to the camera, fades
// out at the end of its life and goes back to the pool under "Popup".
#include <string_view>

#include <glm/vec3.hpp>

#include "platform/scene/Behaviour.h"
#include "platform/ui/TextMesh.h"

namespace vantrel {

class InGamePopup : public Behaviour {
public:
    static constexpr const char* PoolKey = "Popup";

    Ref<TextMesh> text;
    // Lifetime in seconds when Show is given 0.
    float TTL = 2;
    // Rising speed, units per second.
    float speed = 1;
    // Seconds of fading at the end of the lifetime.
    float fade_time = 1;

    // Longest text kept without growing: a food's two lines.
    static constexpr size_t TextRoom = 48;

    void Visit(Fields& f) override;
    void ReserveRoom() override;

    // At `point` in colour `col`, for `ttl` seconds (0: TTL). Callers may move the popup right after.
    void Show(const glm::vec3& point, const Color& col, std::string_view val, float ttl);

    // The camera the texts turn to: the vantrel's gameplay camera, else the main camera; null when there is
    // neither.
    static Transform* ViewCamera();

private:
    Routine cr_Flash();
    void FaceCamera();
    void BackToPool();

    Color color;
    float special_ttl = 0;
};

}  // namespace vantrel
