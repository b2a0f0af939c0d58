#pragma once
// The on-screen controls (joystick, height slider, action buttons) as one group, on the object that holds
// them. The game shows and hides the group as a whole; hiding deactivates the object, which releases whatever
// a finger held (the joystick returns its axes to 0), while each control keeps its own shown/hidden state.
#include "platform/scene/Component.h"

namespace vantrel {

class TouchControls : public Component {
public:
    // The group woken most recently and not destroyed, shown or hidden; null when the scene has none.
    static TouchControls* Current();
    // On the current group; a warning when there is none.
    static void SetVisible(bool visible);
    static bool Visible();

    void Show(bool visible);
    bool shown() const;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace vantrel
