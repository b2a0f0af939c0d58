#pragma once
// A component with per-frame and per-physics-step callbacks and timed routines started by name.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/base/TrackedList.h"
#include "platform/scene/Component.h"
#include "platform/time/Routine.h"

namespace vantrel {

class Behaviour : public Component {
public:
    ~Behaviour() override;

    // The engine calls each of these only on behaviours that override it: the first call of the empty one
    // takes the behaviour off that phase's list for good, so a crowd with one callback costs nothing in the
    // other phases. An override must therefore never call the empty one of this class.
    virtual void Start() {}
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();

    // Runs the routine's first step now; later steps resume on the waits it awaits. Returns false when the
    // object is inactive (the routine is dropped, as a deactivated object runs none).
    bool StartRoutine(std::string_view name, Routine routine);
    void StopRoutines(std::string_view name);
    void StopAllRoutines();
    bool IsRunning(std::string_view name) const;
    int RoutineCount() const { return int(tasks_.size()); }
    // Room for a few routines' ids, taken at its first routine, or ahead by a pooled copy resting at load. A
    // creature changing state keeps its timer, its state's routine and their successors listed for a moment.
    void ReserveRoutines() {
        if (tasks_.capacity() == 0) tasks_.reserve(8);
    }
    // Room for what this behaviour's play grows into (its lists, its texts), taken ahead: once its scene is
    // built, or when a pool makes its copy. Play reaching those peaks then takes no heap.
    virtual void ReserveRoom() {}
    // Both of the above: what a behaviour built or copied ahead of play takes before it runs.
    void ReserveAhead() {
        ReserveRoutines();
        ReserveRoom();
    }

    // Calls a member after a delay of scaled game time; the call is dropped if the object goes inactive first.
    template <class T>
    void Invoke(std::string_view name, void (T::*method)(), float seconds) {
        StartRoutine(name, InvokeAfter(static_cast<T*>(this), method, seconds));
    }
    void CancelInvoke(std::string_view name) { StopRoutines(name); }
    bool IsInvoking(std::string_view name) const { return IsRunning(name); }

    bool started() const { return started_; }

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend class Scheduler;
    friend class Engine;
    friend class GameObject;
    template <class T>
    static Routine InvokeAfter(T* self, void (T::*method)(), float seconds) {
        co_await WaitForSeconds(seconds);
        (self->*method)();
    }
    void RoutineFinished(uint64_t task);

    // Phases whose callback this class leaves empty (found on their first call), one bit each.
    enum : uint8_t { NoFixedUpdate = 1, NoUpdate = 2, NoLateUpdate = 4 };

    std::vector<uint64_t> tasks_;
    TrackedSlot live_slot_;  // in the engine's live list while live
    // In the engine's list of each phase while live, unless the phase is known to be empty.
    TrackedSlot fixed_slot_, update_slot_, late_slot_;
    uint8_t empty_phases_ = 0;
    bool started_ = false;
    bool start_queued_ = false;
};

}  // namespace vantrel
