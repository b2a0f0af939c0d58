#pragma once
// How far each rendering layer is drawn by the camera on the same object: small props give out long before
// the mountains do. Applied at the start and again every frame, so the camera keeps them whatever else
// touches it.
#include <vector>

#include "platform/render/Camera.h"
#include "platform/scene/Behaviour.h"

namespace vantrel {

class CullDistances : public Behaviour {
public:
    // One entry per rendering layer; 0 leaves the layer at the camera's far distance.
    std::vector<float> distances;

    void Visit(Fields& f) override;
    void Start() override;
    void Update() override;

private:
    void Apply();
    Ref<Camera> camera;
};

}  // namespace vantrel
