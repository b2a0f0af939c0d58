#pragma once
// A mission's spawn point: before the first frame of that mission it puts the scene object "Player" at
// startPosition. Instances for other missions do nothing.
#include "platform/scene/Behaviour.h"

namespace vantrel {

class PlayerStartPosition : public Behaviour {
public:
    static constexpr const char* PlayerName = "Player";

    Ref<Transform> startPosition;
    // The mission this point serves.
    int levelNumber = 0;

    void Visit(Fields& f) override;
    void Start() override;

private:
    Ref<GameObject> player;
};

}  // namespace vantrel
