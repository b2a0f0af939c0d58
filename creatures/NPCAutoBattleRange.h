#pragma once
// A range around a creature: once a second, the player inside it provokes the creature and the player outside
// it calms the creature down, whatever the creature's own aggression.
#include "platform/scene/Behaviour.h"

namespace vantrel {

class NPCBehaviour;
class PlayerController;

class NPCAutoBattleRange : public Behaviour {
public:
    static constexpr float CheckInterval = 1;

    // A squared distance.
    float agrro_range_sqr = 100;
    Ref<NPCBehaviour> linked_npc;
    Ref<PlayerController> player;

    void Visit(Fields& f) override;
    void Start() override;

private:
    Routine cr_CheckRange();
};

}  // namespace vantrel
