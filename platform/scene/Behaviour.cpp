#include "platform/scene/Behaviour.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

namespace vantrel {

Behaviour::~Behaviour() {
    StopAllRoutines();
    // Left over: a routine of ours that is running right now (it destroyed this object) and ends when it
    // next suspends. It must not report back to a behaviour that is gone.
    for (uint64_t task : tasks_) Scheduler::Get().ForgetOwner(task);
}

void Behaviour::Update() {
    empty_phases_ |= NoUpdate;
    update_slot_.Leave();
}

void Behaviour::FixedUpdate() {
    empty_phases_ |= NoFixedUpdate;
    fixed_slot_.Leave();
}

void Behaviour::LateUpdate() {
    empty_phases_ |= NoLateUpdate;
    late_slot_.Leave();
}

void Behaviour::EngineEnable() {
    Engine::Get().AddLive(*this);
    if (!started_) Engine::Get().QueueStart(*this);
}

void Behaviour::EngineDisable() {
    live_slot_.Leave();
    fixed_slot_.Leave();
    update_slot_.Leave();
    late_slot_.Leave();
}

bool Behaviour::StartRoutine(std::string_view name, Routine routine) {
    if (!gameObject().activeInHierarchy()) {
        Log::Warning(Str("Routine ", name, " not started: ", gameObject().Path(), " is inactive"));
        return false;
    }
    Scheduler::Get().Start(*this, Scheduler::Intern(name), std::move(routine));
    return true;
}

void Behaviour::StopRoutines(std::string_view name) {
    uint32_t id = Scheduler::Intern(name);
    Scheduler& s = Scheduler::Get();
    // Stopping one may finish others through destructors, so look the list up afresh each time.
    for (size_t i = 0; i < tasks_.size();) {
        uint64_t task = tasks_[i];
        if (s.NameOf(task) == id) {
            size_t before = tasks_.size();
            s.Stop(task);
            if (tasks_.size() < before) continue;
        }
        ++i;
    }
}

void Behaviour::StopAllRoutines() {
    Scheduler& s = Scheduler::Get();
    // Destructors of stopped routines may end others, and a routine stopping all from inside itself stays
    // listed until it next suspends: sweep until a pass changes nothing.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = tasks_.size(); i-- > 0;) {
            if (i >= tasks_.size()) continue;
            size_t before = tasks_.size();
            s.Stop(tasks_[i]);
            changed |= tasks_.size() != before;
        }
    }
}

bool Behaviour::IsRunning(std::string_view name) const {
    uint32_t id = Scheduler::Intern(name);
    for (uint64_t t : tasks_)
        if (Scheduler::Get().NameOf(t) == id) return true;
    return false;
}

void Behaviour::RoutineFinished(uint64_t task) {
    auto it = std::find(tasks_.begin(), tasks_.end(), task);
    if (it != tasks_.end()) tasks_.erase(it);
}

}  // namespace vantrel
