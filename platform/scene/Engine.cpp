#include "platform/scene/Engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/base/Log.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/system/Services.h"
#include "platform/time/Scheduler.h"
#include "platform/time/Time.h"

namespace vantrel {

Engine::Engine() : Engine(Services::Current()) {}

Engine::Engine(Services& services) : services_(services), scheduler_(std::make_unique<Scheduler>()) {
    if (current_) Log::Warning("A second engine was created; the newest one is current");
    MakeCurrent();
    active_ = std::make_unique<Scene>("Untitled");
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad");
}

Engine::~Engine() {
    MakeCurrent();
    // Systems hear that both scenes go, so that physics sends no exits into a world being torn down.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->SceneUnloading(*active_);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->SceneUnloading(*persistent_);
    TearDown(*active_);
    TearDown(*persistent_);
    scheduler_->Clear();
    // The systems go while this engine is still current: their teardown may ask for another.
    systems_.clear();
    owned_.Clear();
    current_ = nullptr;
    Time::clock_ = &Time::at_rest_;
}

void Engine::MakeCurrent() {
    current_ = this;
    Time::clock_ = &clock_;
}

Engine& Engine::Get() {
    if (!current_) {
        // Written even where the log is kept quiet: the process ends here.
        Log::SetEcho(true);
        Log::Error("vantrel: no engine is running");
        std::abort();
    }
    return *current_;
}

Scene& Engine::activeScene() { return *active_; }

Scene& Engine::ResetActiveScene(const std::string& name) {
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->SceneUnloading(*active_);
    TearDown(*active_);
    active_ = std::make_unique<Scene>(name);
    return *active_;
}

void Engine::SceneBuilt(Scene& scene) {
    scheduler_->Reserve();
    for (TrackedList<Behaviour>* list : {&live_, &fixed_live_, &update_live_, &late_live_})
        list->Reserve(RoomLive);
    start_queue_.reserve(start_queue_.size() + RoomLive);
    // Every behaviour the scene holds, active or not, gets its room for routine ids and its own room now
    // rather than at its first use in play.
    std::vector<Behaviour*> behaviours;
    for (const auto& root : scene.roots()) {
        root->GetComponentsInChildren(behaviours, true);
        for (Behaviour* b : behaviours) b->ReserveAhead();
    }
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->SceneLoaded(scene);
}

void Engine::RequestSceneSwitch(std::string name, std::function<void(Scene&)> build) {
    pending_name_ = std::move(name);
    pending_build_ = std::move(build);
}

void Engine::AddSystem(EngineSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void Engine::RemoveSystem(EngineSystem* system) { std::erase(systems_, system); }

void Engine::AddLive(Behaviour& b) {
    live_.Add(&b, b.live_slot_);
    if (!(b.empty_phases_ & Behaviour::NoFixedUpdate)) fixed_live_.Add(&b, b.fixed_slot_);
    if (!(b.empty_phases_ & Behaviour::NoUpdate)) update_live_.Add(&b, b.update_slot_);
    if (!(b.empty_phases_ & Behaviour::NoLateUpdate)) late_live_.Add(&b, b.late_slot_);
}

void Engine::QueueStart(Behaviour& b) {
    if (b.start_queued_ || b.started_) return;
    b.start_queued_ = true;
    start_queue_.push_back(Ref<Behaviour>(&b));
}

void Engine::FlushStarts() {
    // Start may enable more behaviours, whose Start then runs in this same pass.
    for (size_t i = 0; i < start_queue_.size(); ++i) {
        Behaviour* b = start_queue_[i].get();
        if (!b) continue;
        b->start_queued_ = false;
        if (b->started_ || !b->isActiveAndEnabled()) continue;
        b->started_ = true;
        b->Start();
    }
    start_queue_.clear();
}

template <void (Behaviour::*Phase)()>
void Engine::RunPhase(TrackedList<Behaviour>& list) {
    // Behaviours enabled during the pass wait for the next one; those disabled are skipped.
    list.ForEach([](Behaviour* b) {
        if (b->started_) (b->*Phase)();
    });
}

void Engine::Frame(float unscaled_dt) {
    using Clock = std::chrono::steady_clock;
    FrameStats* const stats = frame_stats_;
    const auto now = [stats] { return stats ? Clock::now() : Clock::time_point{}; };
    const Clock::time_point frame_start = now();

    MakeCurrent();
    unscaled_dt = std::max(0.0f, unscaled_dt);
    float dt = std::min(unscaled_dt, maximum_delta_time) * clock_.time_scale;
    clock_.unscaled_delta = unscaled_dt;
    clock_.delta = dt;
    clock_.time += dt;
    clock_.unscaled_time += unscaled_dt;
    ++clock_.frame_count;

    // Systems are walked by index: services join the engine on first use, which may be inside a hook.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeginFrame(unscaled_dt);

    // Fixed steps of scaled time: none while the game is paused.
    const Clock::time_point fixed_start = now();
    int fixed_steps = 0;
    physics_accumulator_ += dt;
    const float step = clock_.fixed_delta;
    while (physics_accumulator_ + 1e-7 >= step) {
        physics_accumulator_ -= step;
        ++fixed_steps;
        FlushStarts();
        clock_.in_fixed_step = true;
        RunPhase<&Behaviour::FixedUpdate>(fixed_live_);
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(step);
        clock_.in_fixed_step = false;
    }
    if (physics_accumulator_ < 0) physics_accumulator_ = 0;
    const Clock::time_point update_start = now();

    FlushStarts();
    RunPhase<&Behaviour::Update>(update_live_);
    scheduler_->ResumeDue(clock_.time, clock_.unscaled_time, clock_.frame_count);
    const Clock::time_point update_end = now();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterUpdate(dt);
    const Clock::time_point late_start = now();
    FlushStarts();
    RunPhase<&Behaviour::LateUpdate>(late_live_);
    const Clock::time_point late_end = now();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterLateUpdate(dt);

    FlushDestroyed();
    if (pending_build_) {
        std::function<void(Scene&)> build = std::move(pending_build_);
        pending_build_ = nullptr;
        Scene& scene = ResetActiveScene(pending_name_);
        build(scene);
        FlushDestroyed();
        SceneBuilt(scene);
        OnSceneLoaded.Invoke(scene);
    }
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->EndFrame();
    OnFrameEnd.Invoke();

    if (stats) {
        using Seconds = std::chrono::duration<double>;
        stats->fixed_steps = fixed_steps;
        stats->fixed_seconds = Seconds(update_start - fixed_start).count();
        stats->update_seconds = Seconds((update_end - update_start) + (late_end - late_start)).count();
        stats->total_seconds = Seconds(Clock::now() - frame_start).count();
    }
}

void Engine::QueueDestroy(Object* target, bool is_game_object, float delay) {
    if (!target) return;
    if (delay > 0) {
        delayed_destroys_.push_back({RefBase(target), clock_.time + delay});
        return;
    }
    if (target->destroy_pending_) return;
    target->destroy_pending_ = true;
    destroy_queue_.push_back({RefBase(target), is_game_object});
}

void Engine::DestroyNow(Object* target, bool is_game_object) {
    if (is_game_object) {
        DestroyTree(*static_cast<GameObject*>(target));
        return;
    }
    auto* c = static_cast<Component*>(target);
    // Its own callbacks may destroy it (or its object) first.
    RefBase guard(c);
    c->SetLive(false);
    if (!guard.GetObject()) return;
    if (c->awoken_) {
        c->awoken_ = false;
        c->OnDestroy();
        if (!guard.GetObject()) return;
    }
    c->gameObject().RemoveComponentNow(c);
}

void Engine::DestroyTree(GameObject& object) {
    RefBase guard(&object);
    if (object.active_in_hierarchy_) object.PropagateActive(false);
    if (guard.Empty()) return;
    // OnDestroy for the whole tree, parents first, while every object still exists. A handler may destroy
    // objects of the tree that are still waiting in the stack, so it holds references.
    std::vector<RefBase> stack{RefBase(&object)};
    while (!stack.empty()) {
        RefBase entry = stack.back();
        stack.pop_back();
        auto* o = static_cast<GameObject*>(entry.GetObject());
        for (size_t i = 0; o && i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->awoken_) {
                c->awoken_ = false;
                c->OnDestroy();
            }
            o = static_cast<GameObject*>(entry.GetObject());
        }
        if (!o) continue;
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.emplace_back(it->get());
    }
    if (guard.Empty()) return;
    std::unique_ptr<GameObject> owned;
    if (object.parent_) {
        auto& list = object.parent_->children_;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == &object) {
                owned = std::move(*it);
                list.erase(it);
                break;
            }
    } else if (object.scene_) {
        auto& list = object.scene_->roots_;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == &object) {
                owned = std::move(*it);
                list.erase(it);
                break;
            }
    }
    // owned goes out of scope here, deleting the tree.
}

void Engine::FlushDestroyed() {
    if (!delayed_destroys_.empty()) {
        for (auto& d : delayed_destroys_)
            if (d.at <= clock_.time + 1e-9)
                if (Object* o = d.target.GetObject()) {
                    QueueDestroy(o, dynamic_cast<GameObject*>(o) != nullptr);
                    d.target.Reset();
                }
        std::erase_if(delayed_destroys_, [](const DelayedDestroy& d) { return d.target.Empty(); });
    }
    // Destroying may queue more (OnDestroy handlers destroying others): loop until empty.
    for (size_t i = 0; i < destroy_queue_.size(); ++i) {
        PendingDestroy d = destroy_queue_[i];
        Object* o = d.target.GetObject();
        if (!o) continue;
        DestroyNow(o, d.is_game_object);
    }
    destroy_queue_.clear();
}

void Engine::TearDown(Scene& scene) {
    while (!scene.roots_.empty()) DestroyTree(*scene.roots_.back());
}

}  // namespace vantrel
