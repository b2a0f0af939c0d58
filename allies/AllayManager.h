#pragma once
// An older scene component that could gather a set of objects at a start point after a short delay. The
// roster does not use it; nothing in the game starts its routine.
#include <string_view>
#include <vector>

#include "platform/scene/Behaviour.h"

namespace vantrel {

class AllayManager : public Behaviour {
public:
    static constexpr float DeathDelay = 1.3f;

    std::vector<Ref<GameObject>> allys;
    Ref<Transform> StartPos;
    Ref<GameObject> hChild;

    void Visit(Fields& f) override;
    // "death" starts the routine of that name, for content that wants it.
    void Messages(MessageTable& m) override;

    // Waits DeathDelay seconds of game time, then moves every object of allys to StartPos.
    Routine death();
};

}  // namespace vantrel
