/*
 * Hides an eaten food and brings it back after a wait. Start subscribes to the OnEat of the Food
 * beside it; each meal switches the object's parts off and starts the routine that switches them
 * on again. The object itself stays active, because deactivating it would stop that routine, and
 * `present_` tells OnEnable whether a wait is still owed.
 */
#include "player/FoodRespawn.h"

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "player/Food.h"

namespace vantrel {

VANTREL_COMPONENT(FoodRespawn);

void FoodRespawn::Visit(Fields& f) {
    f("respawn_time", respawn_time);
}

void FoodRespawn::Start() {
    Food* food = GetComponent<Food>();
    if (!food) {
        Log::Warning(Str("FoodRespawn ", gameObject().Path(), ": no Food beside it; nothing to bring back"));
        return;
    }
    eaten_ = food->OnEat.Subscribe([this](Food&) {
        SetPresent(false);
        // Stopping first keeps a single wait, timed from the latest meal.
        StopRoutines("cr_Respawn");
        StartRoutine("cr_Respawn", cr_Respawn());
    });
}

void FoodRespawn::OnEnable() {
    // Deactivation stops the wait; a food still away starts it over rather than stay away for good.
    if (!present_) {
        StopRoutines("cr_Respawn");
        StartRoutine("cr_Respawn", cr_Respawn());
    }
}

Routine FoodRespawn::cr_Respawn() {
    co_await WaitForSeconds(respawn_time);
    SetPresent(true);
}

void FoodRespawn::SetPresent(bool present) {
    present_ = present;
    // Meshes are switched on children too, colliders on this object alone.
    for (MeshRenderer* mesh : gameObject().GetComponentsInChildren<MeshRenderer>(true)) mesh->SetEnabled(present);
    for (Collider* collider : gameObject().GetComponents<Collider>()) collider->SetEnabled(present);
}

}  // namespace vantrel
