#pragma once
// Scenery that breaks loose the first time the player touches it: it gets a body, is knocked away from the
// player, cracks, and counts as an item of the current mission.
#include <string>

#include "platform/physics/Rigidbody.h"
#include "platform/scene/Component.h"

namespace vantrel {

class BreakableObject : public Component {
public:
    static constexpr const char* BreakSound = "break_wood";

    // The mission key the broken object counts for.
    std::string taskKey;
    // Size of the push it gets when it breaks.
    float destrucitonForce = 5;
    Ref<Rigidbody> rb;
    bool blocked = false;

    void Visit(Fields& f) override;
    void OnTriggerEnter(Collider& other) override;

    // Tells the mission controller that an item with taskKey was taken.
    void IncrementQuestItem();
};

}  // namespace vantrel
