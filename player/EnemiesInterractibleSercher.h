#pragma once
// The vantrel's enemy searcher: like the near searcher, for objects tagged "Enemy" when they come in. Leaving
// is counted as in the base, so an object whose tag changed while inside still leaves.
#include "player/InterractableSercher.h"

namespace vantrel {

class EnemiesInterractibleSercher : public InterractableSercher {
public:
    static constexpr const char* EnemyTag = "Enemy";

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace vantrel
