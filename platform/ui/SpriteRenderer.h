#pragma once
// A sprite in the 3D world (health bars over creatures): drawn in the Transform's XY plane with the sprite's
// pivot at the Transform, one world unit per 100 pixels, seen unmirrored looking along +Z.
#include <vector>

#include "platform/base/TrackedList.h"
#include "platform/content/Fields.h"
#include "platform/scene/Component.h"
#include "platform/ui/Sprite.h"

namespace vantrel {

class SpriteRenderer : public Component {
public:
    Asset<Sprite> sprite;
    Color color = Color::White();
    bool flip_x = false;
    bool flip_y = false;
    // Among sprites and 3D texts that overlap, higher draws later.
    int sorting_order = 0;

    void Visit(Fields& f) override;

    // Live ones, for the renderer.
    static const TrackedList<SpriteRenderer>& Live();

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    TrackedSlot live_slot_;  // in the system's live list while live
};

}  // namespace vantrel
