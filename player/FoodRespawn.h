#pragma once
// Beside a single food in the world (an apple on the grass): once eaten it is gone, mesh and colliders off so
// it can neither be seen nor offered, and after `respawn_time` seconds of game time it grows back. Creatures'
// corpses have their own way out and never carry it.
#include "platform/base/Event.h"
#include "platform/scene/Behaviour.h"

namespace vantrel {

class FoodRespawn : public Behaviour {
public:
    float respawn_time = 90.0f;

    void Visit(Fields& f) override;
    void Start() override;
    void OnEnable() override;

    bool Present() const { return present_; }

private:
    Routine cr_Respawn();
    void SetPresent(bool present);

    Subscription eaten_;
    bool present_ = true;
};

}  // namespace vantrel
