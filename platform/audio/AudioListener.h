#pragma once
// The ear of the scene: the global volume and the global pause apply to every source. The component marks
// the listening object in content; the settings are process-wide, as the game expects of one listener.
#include "platform/scene/Component.h"

namespace vantrel {

class AudioListener : public Component {
public:
    // 0 to 1; values outside are clamped (NaN reads as 0).
    static void SetVolume(float volume);
    static float volume() { return volume_; }
    // While paused no source advances or sounds; game time and time scale play no part.
    static void SetPause(bool paused);
    static bool pause() { return paused_; }

private:
    static inline float volume_ = 1;
    static inline bool paused_ = false;
};

}  // namespace vantrel
