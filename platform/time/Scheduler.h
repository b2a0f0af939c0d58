#pragma once
// Runs the timed routines of every behaviour: the task table, the scaled and real-time wait queues and the
// next-frame list. Everything is reused, so starting and finishing routines in steady play allocates nothing.
#include <coroutine>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/time/Routine.h"

namespace vantrel {

// Each engine owns one.
class Scheduler {
public:
    // The current engine's.
    static Scheduler& Get();

    // Starts a routine owned by the behaviour and runs its first step now. Returns its task id (0 if it finished
    // within that first step or could not start).
    uint64_t Start(Behaviour& owner, uint32_t name_id, Routine routine);
    void Stop(uint64_t task);
    bool Running(uint64_t task) const;
    uint32_t NameOf(uint64_t task) const;

    // Resumes every routine whose wait is over; called once per frame after the per-frame callbacks.
    void ResumeDue(double scaled_time, double real_time, uint64_t frame);

    void WaitScaled(std::coroutine_handle<> h, uint64_t task, float seconds);
    void WaitRealtime(std::coroutine_handle<> h, uint64_t task, float seconds);
    void WaitFrame(std::coroutine_handle<> h, uint64_t task);

    size_t RunningCount() const { return running_; }
    // A routine that asked to stop while running; it ends at its next suspension.
    bool StopRequested(uint64_t task) const;
    // The owner is going away while this routine is still on the stack (it destroyed its own object): the
    // routine ends at its next suspension without reporting back.
    void ForgetOwner(uint64_t task);
    // Stops everything (used when a world is torn down).
    void Clear();
    // Room to grow into, taken once a scene is built: task slots and waits beyond today's, and recycled
    // frames of every size already in use, so that play reaching a new peak of routines takes no heap.
    void Reserve();
    static constexpr size_t RoomTasks = 64;
    static constexpr size_t RoomFrames = 32;

    // Interned routine names, so a name compares as an integer and costs no allocation after first use.
    static uint32_t Intern(std::string_view name);

private:
    struct Task {
        Routine::Handle root;
        Behaviour* owner = nullptr;
        uint32_t generation = 1;
        uint32_t name = 0;
        bool in_use = false;
        bool resuming = false;
        bool stop_requested = false;
    };
    struct Wait {
        double at;
        uint64_t seq;
        uint64_t frame;
        std::coroutine_handle<> handle;
        uint64_t task;
        bool operator>(const Wait& o) const { return at != o.at ? at > o.at : seq > o.seq; }
    };
    static uint64_t MakeId(uint32_t index, uint32_t generation) { return (uint64_t(generation) << 32) | index; }
    Task* Lookup(uint64_t id);
    const Task* Lookup(uint64_t id) const;
    void Resume(std::coroutine_handle<> h, uint64_t id);
    void Finish(uint64_t id);
    void Push(std::vector<Wait>& heap, double at, std::coroutine_handle<> h, uint64_t task);
    void Drain(std::vector<Wait>& heap, double now, uint64_t frame);

    std::vector<Task> tasks_{1};
    std::vector<uint32_t> free_;
    std::vector<Wait> scaled_, realtime_;
    std::vector<Wait> next_frame_, this_frame_;
    std::vector<Wait> not_yet_;
    uint64_t seq_ = 0;
    uint64_t frame_ = 0;
    double scaled_now_ = 0, real_now_ = 0;
    size_t running_ = 0;
};

}  // namespace vantrel
