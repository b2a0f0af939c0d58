#pragma once
// The scene's sky, ambient light and fog, as content places them in a scene. The game changes them at run
// time (day and night) through Current(); without settings in the scene, defaults of the running engine
// apply.
#include "platform/base/TrackedList.h"
#include "platform/render/RenderEnvironment.h"
#include "platform/scene/Component.h"

namespace vantrel {

class RenderSettings : public Component {
public:
    // The fields appear in content at the component's top level.
    RenderEnvironment environment;

    void Visit(Fields& f) override { environment.Visit(f); }

    // The live settings enabled last, else the running engine's defaults.
    static RenderEnvironment& Current();

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    TrackedSlot live_slot_;  // in the system's live list while live
};

}  // namespace vantrel
