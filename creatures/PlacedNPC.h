#pragma once
// A creature set down in the world by hand rather than spawned by the population: it settles on the ground
// and readies itself at the start, its death counts like a spawned one's, and its corpse leaves once eaten or
// gone.
#include "creatures/NPCBehaviour.h"
#include "platform/base/Event.h"
#include "platform/scene/Behaviour.h"

namespace vantrel {

class PlacedNPC : public Behaviour {
public:
    // Layers it may stand on, looked for straight below (and above) where it was put; 0 leaves it there.
    int ground_mask = 0;

    void Visit(Fields& f) override;
    void Start() override;

    // Puts the object on the first ground within reach above or below; false when there is none.
    bool SettleOnGround();

private:
    static constexpr float Reach = 300;

    Ref<NPCBehaviour> npc;
    SubscriptionSet subscriptions;
};

}  // namespace vantrel
