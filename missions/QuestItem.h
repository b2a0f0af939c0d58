#pragma once
// Marks food or an animal placed in the scene for a mission: eating it counts for the mission controller and
// removes it, and a placed animal's death reaches the population's death subscribers like a spawned one's.
#include "platform/base/Event.h"
#include "platform/scene/Behaviour.h"

namespace vantrel {

class QuestItem : public Behaviour {
public:
    void Start() override;

private:
    SubscriptionSet subscriptions;
};

}  // namespace vantrel
