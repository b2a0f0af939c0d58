/*
 * Each physics step turns the object part of the way toward its target about the vertical axis,
 * then moves it along the new forward, so it circles while the target stands. Without a target it
 * keeps its heading and walks straight on.
 */
#include "creatures/NPCDance.h"

#include "creatures/Heading.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace vantrel {

VANTREL_COMPONENT(NPCDance);

void NPCDance::Visit(Fields& f) {
    f("speed", speed);
    f("rotation_speed", rotation_speed);
    f("Key", Key);
    f("target", target);
}

Transform& NPCDance::MyTransform() {
    if (!myTransform) myTransform = &transform();
    return *myTransform;
}

void NPCDance::FixedUpdate() {
    Transform& self = MyTransform();
    float step = Time::fixedDeltaTime();
    if (target) {
        target_rotation = YawLookRotation(target->position() - self.position(), YawOnly(self.rotation()));
        self.SetRotation(YawOnly(TurnToward(self.rotation(), target_rotation, step * rotation_speed)));
    }
    // Forward is read after the turn, so the step follows the new heading; speed 1 and a step of
    // 0.02 s move it 0.02 units.
    self.SetPosition(self.position() + self.forward() * (speed * step));
}

}  // namespace vantrel
