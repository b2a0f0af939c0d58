#pragma once
// Runs the frame: input, fixed physics steps, per-frame callbacks, routines, late callbacks, deferred
// destruction and a pending scene switch. One engine is current at a time; the hosts drive it. The engine owns
// everything whose lifetime is one engine: its clock, its routines' scheduler, and its systems (physics,
// animation, audio sources, render and UI lists, scenes being loaded, input), each made on first use through
// System<T>() and destroyed with the engine.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Event.h"
#include "platform/base/Object.h"
#include "platform/base/OwnedByType.h"
#include "platform/base/TrackedList.h"
#include "platform/time/Time.h"

namespace vantrel {

class Behaviour;
class Component;
class GameObject;
class Scene;
class Scheduler;
class Services;

// A service that plugs into the frame (physics, animation, audio, input...). Hooks run in the order below.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void BeginFrame(float /*unscaled_dt*/) {}
    virtual void FixedStep(float /*dt*/) {}
    virtual void AfterUpdate(float /*dt*/) {}
    virtual void AfterLateUpdate(float /*dt*/) {}
    virtual void EndFrame() {}
    // A scene is about to be torn down (its objects are still alive).
    virtual void SceneUnloading(Scene&) {}
    // A scene has just been built (its objects are awake), before OnSceneLoaded is raised.
    virtual void SceneLoaded(Scene&) {}
};

// Where one frame's time went, filled by Engine::Frame for a profiler that asks for it (benchmarks).
struct FrameStats {
    int fixed_steps = 0;
    // The fixed steps: FixedUpdate of behaviours and the systems' steps (physics).
    double fixed_seconds = 0;
    // Update, the routines resumed after it, and LateUpdate (with the starts that precede them).
    double update_seconds = 0;
    double total_seconds = 0;
};

class Engine {
public:
    // `services` are the host's; they outlive the engine.
    Engine();
    explicit Engine(Services& services);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static Engine* Current() { return current_; }

    // One frame of the given real duration. Physics runs in fixed steps of Time::fixedDeltaTime() of scaled time.
    void Frame(float unscaled_dt);

    Scene& activeScene();
    Scene& persistentScene() { return *persistent_; }
    // Replaces the active scene with an empty one now (tests, and the loader before it fills it).
    Scene& ResetActiveScene(const std::string& name);
    // Tells the systems that the active scene has been built (SceneLoaded), and takes room for play to grow
    // into: RoomLive more behaviours waking (pooled creatures, popups, effects) join the live lists off the
    // heap.
    void SceneBuilt(Scene& scene);
    static constexpr size_t RoomLive = 64;
    // Asks for a switch at the end of the frame; `build` fills the new active scene.
    void RequestSceneSwitch(std::string name, std::function<void(Scene&)> build);
    bool SceneSwitchPending() const { return bool(pending_build_); }

    // This engine's system T (an EngineSystem), made and plugged into the frame hooks on first use, and
    // destroyed with the engine after both scenes are torn down, newest first.
    template <class T>
    T& System() {
        bool made = false;
        T& system = owned_.Get<T>(made);
        if (made) AddSystem(&system);
        return system;
    }
    // T of the current engine; outside any engine (start-up, shutdown) a stand-alone instance answers,
    // joined to no frame.
    template <class T>
    static T& CurrentSystem() {
        if (current_) return current_->System<T>();
        static T standalone;
        return standalone;
    }
    Scheduler& scheduler() { return *scheduler_; }
    const GameClock& clock() const { return clock_; }
    Services& services() { return services_; }

    // Plugs in a system the caller owns (tests); it must leave before it goes.
    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);

    void QueueDestroy(Object* target, bool is_game_object, float delay = 0);
    void DestroyNow(Object* target, bool is_game_object);
    void FlushDestroyed();
    void FlushStarts();

    // Each later frame overwrites *stats (null stops it; the frame then reads no clock).
    void SetFrameStats(FrameStats* stats) { frame_stats_ = stats; }

    // Raised after each frame's work, with the frame number (the runner's dumps hang off it).
    Event<> OnFrameEnd;
    // Raised after a scene switch completes, with the new scene.
    Event<Scene&> OnSceneLoaded;

    size_t LiveBehaviourCount() const { return live_.size(); }
    // Caps a frame's physics catch-up, so one slow frame does not snowball.
    float maximum_delta_time = 0.3333f;

private:
    friend class Behaviour;
    friend class Component;
    friend class GameObject;
    void AddLive(Behaviour& b);
    void QueueStart(Behaviour& b);
    // The phase is a constant, so each walk makes a plain virtual call per behaviour.
    template <void (Behaviour::*Phase)()>
    void RunPhase(TrackedList<Behaviour>& list);
    void TearDown(Scene& scene);
    void DestroyTree(GameObject& object);
    void MakeCurrent();

    static inline Engine* current_ = nullptr;
    Services& services_;
    GameClock clock_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    TrackedList<Behaviour> live_;
    // The live behaviours of each phase, in the order they went live; those whose callback is empty leave.
    TrackedList<Behaviour> fixed_live_, update_live_, late_live_;
    std::vector<Ref<Behaviour>> start_queue_;
    struct PendingDestroy {
        RefBase target;
        bool is_game_object;
    };
    std::vector<PendingDestroy> destroy_queue_;
    struct DelayedDestroy {
        RefBase target;
        double at;
    };
    std::vector<DelayedDestroy> delayed_destroys_;
    std::vector<EngineSystem*> systems_;
    OwnedByType<EngineSystem> owned_;
    std::string pending_name_;
    std::function<void(Scene&)> pending_build_;
    double physics_accumulator_ = 0;
    FrameStats* frame_stats_ = nullptr;
};

}  // namespace vantrel
