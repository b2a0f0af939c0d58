/*
 * Lets a collider be counted in only while its object is tagged Enemy; the counting itself is
 * inherited.
 */
#include "player/EnemiesInterractibleSercher.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/physics/Collider.h"

namespace vantrel {

VANTREL_COMPONENT(EnemiesInterractibleSercher);

void EnemiesInterractibleSercher::OnTriggerEnter(Collider& other) {
    if (other.CompareTag(EnemyTag)) CountIn(other);
}

}  // namespace vantrel
