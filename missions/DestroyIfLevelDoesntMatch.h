#pragma once
// An object that belongs to one mission level only: it is destroyed before the first frame of any other.
#include "platform/scene/Behaviour.h"

namespace vantrel {

class DestroyIfLevelDoesntMatch : public Behaviour {
public:
    int levelNumber = 0;

    void Visit(Fields& f) override;
    void Start() override;
};

}  // namespace vantrel
