#pragma once
// Day or night for the game scene, chosen once from the mission being played: the sky, the sun's strength,
// the ambient light and whether there is fog.
#include <vector>

#include "platform/render/Light.h"
#include "platform/render/SkyMaterial.h"
#include "platform/scene/Behaviour.h"

namespace vantrel {

class SetDayTime : public Behaviour {
public:
    static constexpr float NightLight = 0.25f, NightAmbient = 0.5f;
    static constexpr float DayLight = 1.03f, DayAmbient = 0.85f;

    Asset<SkyMaterial> nightSky;
    Asset<SkyMaterial> daySky;
    Ref<Light> light;
    // Mission numbers played at night.
    std::vector<int> levels;

    void Visit(Fields& f) override;
    void Start() override;

    // Whether this mission level is played at night.
    bool IsNight(int mission_level) const;
    void SetNight();
    void SetDay();
};

}  // namespace vantrel
