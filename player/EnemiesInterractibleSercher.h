#pragma once
// The vantrel's enemy searcher: like the near searcher, for colliders tagged "Enemy" only.
#include "player/InterractableSercher.h"

namespace vantrel {

class EnemiesInterractibleSercher : public InterractableSercher {
public:
    static constexpr const char* EnemyTag = "Enemy";

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace vantrel
