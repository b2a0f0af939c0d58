#pragma once
// Switching scenes by name: at the end of the frame, or loaded in the background and activated when allowed.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace vantrel {

class Scene;

class AsyncOperation {
public:
    // 0 to 0.9 while loading, 0.9 while it waits for activation, 1 once the scene is active.
    float progress() const { return progress_; }
    // Done once the scene is active, or once the load has failed: a loading screen never waits forever.
    bool isDone() const { return done_; }
    // The scene could not be read or built; the game stays in the scene it was in.
    bool failed() const { return failed_; }
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    friend class SceneManagerSystem;
    std::string name_;
    std::atomic<float> progress_{0};
    bool done_ = false;
    bool failed_ = false;
    bool switch_requested_ = false;
    std::shared_ptr<void> parsed_;
};

class SceneManager {
public:
    static void LoadScene(std::string_view name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    static Scene& GetActiveScene();
    // A run on a fixed clock (the headless runner, a scripted or timed run of the game) waits for a
    // background load at the next frame rather than letting frames race ahead of it, so the scene switches on
    // the same frame on every machine. Off by default: a player's loading bar keeps moving while it loads.
    static inline bool WaitForLoads = false;
};

}  // namespace vantrel
