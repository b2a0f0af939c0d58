#pragma once
// Switches an object on before the first frame (a mission object kept off in the stored scene).
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

class SetActiveItem : public Behaviour {
public:
    Ref<GameObject> item;

    void Visit(Fields& f) override;
    void Start() override;
};

}  // namespace vantrel
