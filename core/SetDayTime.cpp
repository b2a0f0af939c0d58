/*
 * Looks up the current mission level in `levels` at Start and writes one of two fixed looks to the
 * render environment and the light. The level is not watched afterwards.
 */
#include "core/SetDayTime.h"

#include <algorithm>

#include "core/StaticData.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/render/RenderSettings.h"

namespace vantrel {

VANTREL_COMPONENT(SetDayTime);

void SetDayTime::Visit(Fields& f) {
    f("nightSky", nightSky);
    f("daySky", daySky);
    f("light", light);
    f("levels", levels);
}

void SetDayTime::Start() {
    if (IsNight(StaticData::MissionLevel))
        SetNight();
    else
        SetDay();
}

bool SetDayTime::IsNight(int mission_level) const {
    // An empty list makes every mission a day one.
    return std::find(levels.begin(), levels.end(), mission_level) != levels.end();
}

// The fog's colour and distances stay as the scene has them; only whether it is on changes.
void SetDayTime::SetNight() {
    // Held by reference so that the writes reach the current environment and not a copy.
    RenderEnvironment& env = RenderSettings::Current();
    env.skybox = nightSky;
    if (light) light->intensity = NightLight;
    env.fog = false;
    env.ambient_intensity = NightAmbient;
}

// Writes the same settings as SetNight, so either call fully replaces the other's look.
void SetDayTime::SetDay() {
    RenderEnvironment& env = RenderSettings::Current();
    env.skybox = daySky;
    if (light) light->intensity = DayLight;
    env.ambient_intensity = DayAmbient;
    env.fog = true;
}

}  // namespace vantrel
