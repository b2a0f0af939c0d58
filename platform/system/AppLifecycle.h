#pragma once
// What the app does when the system moves it out of sight and back (a phone's home key or an incoming call,
// the desktop window minimised or behind another), warns that memory is short, or ends it. A host owns one
// and calls it from its events.
#include <functional>

namespace vantrel {

class AppLifecycle {
public:
    // Saves progress (the saved game's pending changes, in one transaction), then stops game time, every
    // sound and the sound device. Nothing more while already in the background.
    void EnterBackground();
    // Game time and sound as they were, unless the game changed them meanwhile (its word then stands).
    void EnterForeground();
    bool background() const { return background_; }

    // The system is about to end the app: progress is saved now, since no later moment may come.
    void Terminating();
    // The system is short of memory: `drop_caches` lets go of what the host can rebuild (copies on the GPU of
    // meshes and pictures nobody holds); the line says so.
    void LowMemory(const std::function<void()>& drop_caches = {});

    // Saves so far, for the dump and tests.
    int saves() const { return saves_; }

private:
    void Save();
    bool background_ = false;
    float saved_scale_ = 1;
    bool saved_listener_pause_ = false;
    int saves_ = 0;
};

}  // namespace vantrel
