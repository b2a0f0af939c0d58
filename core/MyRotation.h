#pragma once
// Spins a decorative object about its own axes, in degrees per second of game time (so it stands still while
// the game is paused).
#include "platform/scene/Behaviour.h"

namespace vantrel {

class MyRotation : public Behaviour {
public:
    float xRotation = 0, yRotation = 0, zRotation = 0;

    void Visit(Fields& f) override;
    void Update() override;
};

}  // namespace vantrel
