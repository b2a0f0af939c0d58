#pragma once
// A directional light (the sun): it shines along its Transform's +Z with a colour and an intensity. The
// ambient light that fills the shadows belongs to RenderSettings.
#include "platform/base/TrackedList.h"
#include "platform/content/Fields.h"
#include "platform/scene/Component.h"

namespace vantrel {

enum class LightType { Directional };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::White();
    float intensity = 1.0f;

    void Visit(Fields& f) override;

    // The first live directional light, which lights the world and places the sky's sun; null when none.
    static Light* Sun();

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    TrackedSlot live_slot_;  // in the system's live list while live
};

}  // namespace vantrel
