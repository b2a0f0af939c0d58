#pragma once
// The small trigger volume under an ally: tells it when it stands on soft ground (layer 12) and when it left.
#include <vector>

#include "platform/scene/Behaviour.h"

namespace vantrel {

class Ally;
class Collider;

class AllyGroundChecker : public Behaviour {
public:
    Ref<Ally> ally;

    void Visit(Fields& f) override;
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnDisable() override;

private:
    Ally* Owner();

    // The ground colliders it overlaps: walking from one terrain tile onto the next is not a take-off.
    std::vector<Ref<Collider>> ground;
};

}  // namespace vantrel
