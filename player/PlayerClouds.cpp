/*
 * Switches the particle effect by the player's height each frame and restores the rotation taken
 * in Start.
 */
#include "player/PlayerClouds.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "player/PlayerController.h"

namespace vantrel {

VANTREL_COMPONENT(PlayerClouds);

void PlayerClouds::Start() {
    initialQuaternion = transform().rotation();
    clouds = GetComponent<ParticleSystem>();
    if (clouds) clouds->Stop(true);
}

void PlayerClouds::Update() {
    PlayerController* player = PlayerController::OfScene();
    if (clouds && player) {
        const float y = player->position().y;
        // Testing isPlaying limits the calls to real changes; at exactly 15 neither branch runs
        // and the effect stays as it was.
        if (y < CloudHeight && clouds->isPlaying())
            clouds->Stop(true);
        else if (y > CloudHeight && !clouds->isPlaying())
            clouds->Play(true);
    }
    transform().SetRotation(initialQuaternion);
}

}  // namespace vantrel
