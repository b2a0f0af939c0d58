#pragma once
// Virtual input for the current engine: axes in -1..1 and buttons by name, and the back key. The on-screen
// joystick, the desktop keyboard and scripts all write the same axes; a value holds until it is changed.
// A press (a button going down or up, the back key) is seen during the next whole frame, then cleared.
#include <string_view>

namespace vantrel {

class Input {
public:
    // 0 for an axis nobody has set.
    static float GetAxis(std::string_view name);
    // Clamped to -1..1.
    static void SetAxis(std::string_view name, float value);

    // Held now.
    static bool GetButton(std::string_view name);
    // Went down / came up since the previous frame began: true during this frame.
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    static void SetButton(std::string_view name, bool held);

    // The hardware back key (Escape on the desktop) went down: true during the frame after the press.
    static bool BackPressed();
    static void PressBack();
};

}  // namespace vantrel
