#pragma once
// The developer's shortcut panel of the game scene (level, gold, win, clear data, refill the needs). It
// exists only in development builds: elsewhere it removes its own object as the scene loads.
#include <string_view>

#include "platform/scene/Component.h"

namespace vantrel {

class TestUI : public Component {
public:
    // The five buttons bind these names.
    void Messages(MessageTable& m) override;
    void Awake() override;

    void GetLvl();
    void GetGold();
    void Win();
    void ClearData();
    void RefreshPlayer();
};

}  // namespace vantrel
