#pragma once
// A mission's spawn point: when that mission's objects come alive (at the latest before the first frame) it
// puts the scene object "Player" at startPosition. Instances for other missions do nothing.
#include "platform/scene/Behaviour.h"

namespace vantrel {

class PlayerStartPosition : public Behaviour {
public:
    static constexpr const char* PlayerName = "Player";

    Ref<Transform> startPosition;
    // The mission this point serves.
    int levelNumber = 0;

    void Visit(Fields& f) override;
    void Awake() override;
    void Start() override;

private:
    void Apply(bool report);

    Ref<GameObject> player;
    bool applied = false;
};

}  // namespace vantrel
