#pragma once
// A drinkable barrel that goes away for `time` seconds after use: its mesh and collider are off and it is
// untagged until it comes back as "water".
#include "platform/scene/Behaviour.h"

namespace vantrel {

class water_barrel : public Behaviour {
public:
    static constexpr const char* WaterTag = "water";

    int time = 30;
    // False from use until the barrel comes back.
    bool enable = true;
    bool global_water = false;

    void Visit(Fields& f) override;
    void Messages(MessageTable& m) override;

    // A use while the barrel is away starts its absence over.
    void Use();

private:
    Routine wait();
    void SetPresent(bool present);
};

}  // namespace vantrel
