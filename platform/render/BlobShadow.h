#pragma once
// A soft dark spot on the ground under its object, so height and landing read at a glance: one quad a
// shadow, found by a ray straight down against `ground_mask` when the renderer draws it, fading and widening
// with the height; all of a frame's shadows go in one draw. No shadow maps: cheap enough for a phone.
#include "platform/base/TrackedList.h"
#include "platform/content/Fields.h"
#include "platform/scene/Component.h"

namespace vantrel {

class BlobShadow : public Component {
public:
    // Radius of the spot right under the object, in metres.
    float radius = 0.6f;
    // How dark it is at its centre there, 0 to 1.
    float opacity = 0.45f;
    // Heights above the ground beyond which there is no shadow.
    float max_height = 25.0f;
    // Where the ray starts, above the object's origin, so ground under its feet is found.
    float ray_lift = 0.5f;
    // Layers the spot may lie on.
    int ground_mask = -1;

    void Visit(Fields& f) override;

    // How the spot looks at this height above the ground: its radius and opacity; an opacity of 0 draws
    // nothing.
    float RadiusAt(float height) const;
    float OpacityAt(float height) const;

    static const TrackedList<BlobShadow>& Live();

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    TrackedSlot live_slot_;
};

}  // namespace vantrel
