#include "player/EnemiesInterractibleSercher.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/physics/Collider.h"

namespace vantrel {

VANTREL_COMPONENT(EnemiesInterractibleSercher);

void EnemiesInterractibleSercher::OnTriggerEnter(Collider& other) {
    if (other.CompareTag(EnemyTag)) InterractableSercher::OnTriggerEnter(other);
}

void EnemiesInterractibleSercher::OnTriggerExit(Collider& other) {
    if (other.CompareTag(EnemyTag)) InterractableSercher::OnTriggerExit(other);
}

}  // namespace vantrel
