/*
 * Takes the barrel out of the scene on use and brings it back after a timed routine.
 */
#include "player/water_barrel.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(water_barrel);

void water_barrel::Visit(Fields& f) {
    f("time", time);
    f("enable", enable);
    f("global_water", global_water);
}

void water_barrel::Messages(MessageTable& m) {
    m("Use", &water_barrel::Use);
}

void water_barrel::Use() {
    enable = false;
    // Without this an earlier wait would end the new absence too soon: with time at 30, uses at
    // seconds 0 and 20 bring the barrel back at 50, not 30.
    StopRoutines("wait");
    StartRoutine("wait", wait());
}

void water_barrel::SetPresent(bool present) {
    if (auto* mesh = GetComponent<MeshRenderer>()) mesh->SetEnabled(present);
    if (auto* collider = GetComponent<Collider>()) collider->SetEnabled(present);
    gameObject().SetTag(present ? WaterTag : "Untagged");
}

Routine water_barrel::wait() {
    SetPresent(false);
    co_await WaitForSeconds(float(time));
    SetPresent(true);
    enable = true;
}

}  // namespace vantrel
