#pragma once
// A zone of its own for scene bindings: a list of places with radii, one of them selected, with its own
// sphere trigger and an arrow that points to it.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/base/Event.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Transform.h"

namespace vantrel {

class TaskAuxScript : public Behaviour {
public:
    Event<> OnZoneReached;
    Ref<Transform> arrow;
    bool correct_zone = false;
    std::vector<Ref<Transform>> positions;
    std::vector<float> radiuses;
    std::vector<std::string> special_names;
    glm::vec3 tmpVect3{0.0f};
    int ID = 0;

    void Visit(Fields& f) override;
    void Messages(MessageTable& m) override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void SetMission(int id);
    void DebugActivateTask(int id);

private:
    bool Valid(int id) const { return id >= 0 && size_t(id) < radiuses.size(); }
    float RadiusOf(int id) const { return Valid(id) ? radiuses[size_t(id)] : 0; }
    Transform* PositionOf(int id) const;
};

}  // namespace vantrel
