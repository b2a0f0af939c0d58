/*
 * Turns the object every frame by its three rates multiplied by the frame's delta time, so the
 * speed does not depend on the frame rate.
 */
#include "core/MyRotation.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace vantrel {

VANTREL_COMPONENT(MyRotation);

void MyRotation::Visit(Fields& f) {
    f("xRotation", xRotation);
    f("yRotation", yRotation);
    f("zRotation", zRotation);
}

void MyRotation::Update() {
    float t = Time::deltaTime();
    if (t == 0) return;
    // At a rate of 90, a delta of 0.02 turns it 1.8 degrees.
    transform().Rotate(glm::vec3(xRotation * t, yRotation * t, zRotation * t), Space::Self);
}

}  // namespace vantrel
