#include "platform/time/Scheduler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory_resource>
#include <string>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Engine.h"
#include "platform/time/Time.h"

namespace vantrel {

namespace detail {
namespace {
// Size classes of 64 bytes up to 4 KiB, each a free list of recycled frames.
constexpr size_t ClassSize = 64;
constexpr size_t ClassCount = 64;
struct FreeBlock {
    FreeBlock* next;
};
FreeBlock* free_lists[ClassCount] = {};
// Per size class: frames made so far, and how many of them wait in the free list.
size_t made[ClassCount] = {};
size_t waiting[ClassCount] = {};
}  // namespace

namespace {
// Frames are never handed back to the heap (a finished one waits for the next routine of its size), so a
// class can take its frames a run at a time: one block for `count` of them.
void AddFrames(size_t cls, size_t count) {
    auto* run = static_cast<std::byte*>(::operator new(count * cls * ClassSize));
    for (size_t i = 0; i < count; ++i) {
        auto* b = reinterpret_cast<FreeBlock*>(run + i * cls * ClassSize);
        b->next = free_lists[cls];
        free_lists[cls] = b;
    }
    made[cls] += count;
    waiting[cls] += count;
}
// A size that runs dry in play (a routine first used after the scene was built) takes this many at once.
constexpr size_t DryRun = 16;
}  // namespace

void* AllocateRoutineFrame(size_t size) {
    size_t cls = (size + ClassSize - 1) / ClassSize;
    if (cls >= ClassCount) return ::operator new(size);
    // The first frame of a size is a block of its own: many sizes are only ever used once at a time.
    if (!free_lists[cls] && made[cls] == 0) {
        ++made[cls];
        return ::operator new(cls * ClassSize);
    }
    if (!free_lists[cls]) AddFrames(cls, DryRun);
    FreeBlock* b = free_lists[cls];
    free_lists[cls] = b->next;
    --waiting[cls];
    return b;
}

namespace {
// Sizes no routine has used yet get none: they may never be used at all.
void ReserveRoutineFrames(size_t room) {
    for (size_t cls = 1; cls < ClassCount; ++cls)
        if (made[cls] > 0 && waiting[cls] < room) AddFrames(cls, room - waiting[cls]);
}
}  // namespace

void FreeRoutineFrame(void* frame, size_t size) {
    size_t cls = (size + ClassSize - 1) / ClassSize;
    if (cls >= ClassCount) {
        ::operator delete(frame);
        return;
    }
    auto* b = static_cast<FreeBlock*>(frame);
    b->next = free_lists[cls];
    free_lists[cls] = b;
    ++waiting[cls];
}
}  // namespace detail

void Scheduler::Reserve() {
    tasks_.reserve(tasks_.size() + RoomTasks);
    if (free_.capacity() < tasks_.capacity()) free_.reserve(tasks_.capacity());
    for (std::vector<Wait>* heap : {&scaled_, &realtime_, &next_frame_, &this_frame_, &not_yet_})
        heap->reserve(heap->size() + RoomTasks);
    detail::ReserveRoutineFrames(RoomFrames);
}

Scheduler& Scheduler::Get() {
    if (Engine* engine = Engine::Current()) return engine->scheduler();
    // Outside any engine nothing runs: a scheduler at rest answers.
    static Scheduler at_rest;
    return at_rest;
}

uint32_t Scheduler::Intern(std::string_view name) {
    // The names live in a fixed arena (the heap only past it), so a routine's first start in play, or a
    // lookup by a name never started, takes no block.
    static std::byte arena[48 * 1024];
    static std::pmr::monotonic_buffer_resource room(arena, sizeof arena);
    static std::pmr::map<std::pmr::string, uint32_t, std::less<>> names(&room);
    // Names are mostly literals, passed again and again from the same place: a small cache by where the text
    // lies answers those without a walk of the map. The text is still compared, as the same place can hold
    // another name later.
    struct Seen {
        const char* at = nullptr;
        const std::pmr::string* name = nullptr;
        uint32_t id = 0;
    };
    static Seen seen[64];
    Seen& slot = seen[(reinterpret_cast<uintptr_t>(name.data()) >> 4 ^ name.size()) % std::size(seen)];
    if (slot.at == name.data() && slot.name && std::string_view(*slot.name) == name) return slot.id;
    auto it = names.find(name);
    if (it == names.end()) it = names.emplace(name, uint32_t(names.size() + 1)).first;
    slot = {name.data(), &it->first, it->second};
    return it->second;
}

Scheduler::Task* Scheduler::Lookup(uint64_t id) {
    uint32_t index = uint32_t(id);
    if (index == 0 || index >= tasks_.size()) return nullptr;
    Task& t = tasks_[index];
    return t.in_use && t.generation == uint32_t(id >> 32) ? &t : nullptr;
}

const Scheduler::Task* Scheduler::Lookup(uint64_t id) const { return const_cast<Scheduler*>(this)->Lookup(id); }

bool Scheduler::Running(uint64_t task) const { return Lookup(task) != nullptr; }

uint32_t Scheduler::NameOf(uint64_t task) const {
    const Task* t = Lookup(task);
    return t ? t->name : 0;
}

uint64_t Scheduler::Start(Behaviour& owner, uint32_t name_id, Routine routine) {
    if (!routine.valid()) return 0;
    uint32_t index;
    if (free_.empty()) {
        index = uint32_t(tasks_.size());
        tasks_.push_back({});
        // Every slot may come free at once: finishing routines must not grow the free list in play.
        if (free_.capacity() < tasks_.capacity()) free_.reserve(tasks_.capacity());
    } else {
        index = free_.back();
        free_.pop_back();
    }
    Task& t = tasks_[index];
    t.root = routine.release();
    t.owner = &owner;
    t.name = name_id;
    t.in_use = true;
    t.stop_requested = false;
    uint64_t id = MakeId(index, t.generation);
    t.root.promise().task = id;
    ++running_;
    // A routine that restarts itself from inside (a timer rearming) is listed beside its successor for a
    // moment: room for a few from the start keeps that from growing the list in play.
    owner.ReserveRoutines();
    owner.tasks_.push_back(id);
    Resume(t.root, id);
    return Running(id) ? id : 0;
}

void Scheduler::Resume(std::coroutine_handle<> h, uint64_t id) {
    Task* t = Lookup(id);
    if (!t) return;
    t->resuming = true;
    h.resume();
    t = Lookup(id);  // the table may have grown while the routine ran
    if (!t) return;
    t->resuming = false;
    if (t->stop_requested || t->root.done()) Finish(id);
}

void Scheduler::Finish(uint64_t id) {
    Task* t = Lookup(id);
    if (!t) return;
    Routine::Handle root = t->root;
    Behaviour* owner = t->owner;
    t->in_use = false;
    t->root = {};
    t->owner = nullptr;
    ++t->generation;
    if (t->generation == 0) t->generation = 1;
    free_.push_back(uint32_t(id));
    --running_;
    if (owner) owner->RoutineFinished(id);
    // Destroying the frame runs the routine's destructors, which may start or stop other routines.
    if (root) root.destroy();
}

void Scheduler::Stop(uint64_t task) {
    Task* t = Lookup(task);
    if (!t) return;
    if (t->resuming) {
        // A routine stopping itself: its frame is on the stack, so it ends when it next suspends.
        t->stop_requested = true;
        return;
    }
    Finish(task);
}

void Scheduler::Push(std::vector<Wait>& heap, double at, std::coroutine_handle<> h, uint64_t task) {
    heap.push_back({at, ++seq_, Time::frameCount(), h, task});
    std::push_heap(heap.begin(), heap.end(), std::greater<>());
}

void Scheduler::WaitScaled(std::coroutine_handle<> h, uint64_t task, float seconds) {
    Push(scaled_, Time::time() + std::max(0.0f, seconds), h, task);
}

void Scheduler::WaitRealtime(std::coroutine_handle<> h, uint64_t task, float seconds) {
    Push(realtime_, Time::unscaledTime() + std::max(0.0f, seconds), h, task);
}

void Scheduler::WaitFrame(std::coroutine_handle<> h, uint64_t task) {
    next_frame_.push_back({0, ++seq_, Time::frameCount(), h, task});
}

void Scheduler::Drain(std::vector<Wait>& heap, double now, uint64_t frame) {
    // A small tolerance absorbs the rounding of summed frame times (60 frames of 1/60 s make one second).
    constexpr double Tolerance = 1e-6;
    // A wait made during this frame is due on the next at the earliest. Set it aside rather than stop at
    // it: it may sit in front of older waits that are due now.
    not_yet_.clear();
    while (!heap.empty()) {
        const Wait& top = heap.front();
        if (top.at > now + Tolerance) break;
        Wait w = top;
        std::pop_heap(heap.begin(), heap.end(), std::greater<>());
        heap.pop_back();
        if (w.frame >= frame) {
            not_yet_.push_back(w);
            continue;
        }
        Resume(w.handle, w.task);
    }
    for (const Wait& w : not_yet_) {
        heap.push_back(w);
        std::push_heap(heap.begin(), heap.end(), std::greater<>());
    }
    not_yet_.clear();
}

void Scheduler::ResumeDue(double scaled_time, double real_time, uint64_t frame) {
    frame_ = frame;
    scaled_now_ = scaled_time;
    real_now_ = real_time;
    // Waits made earlier in this frame (in Update, Start or a routine's first step) are for the next one.
    this_frame_.swap(next_frame_);
    for (const Wait& w : this_frame_)
        if (w.frame >= frame) next_frame_.push_back(w);
    for (const Wait& w : this_frame_)
        if (w.frame < frame) Resume(w.handle, w.task);
    this_frame_.clear();
    // No scaled time passes while the game is paused, so no scaled wait ends, not even one of zero seconds.
    if (Time::timeScale() > 0) Drain(scaled_, scaled_time, frame);
    Drain(realtime_, real_time, frame);
}

void Scheduler::Clear() {
    for (uint32_t i = 1; i < tasks_.size(); ++i)
        if (tasks_[i].in_use) Finish(MakeId(i, tasks_[i].generation));
    scaled_.clear();
    realtime_.clear();
    next_frame_.clear();
    this_frame_.clear();
}

void Scheduler::ForgetOwner(uint64_t task) {
    if (Task* t = Lookup(task)) t->owner = nullptr;
}

bool Scheduler::StopRequested(uint64_t task) const {
    const Task* t = Lookup(task);
    return t && t->stop_requested;
}

namespace detail {
bool RoutineStopRequested(uint64_t task) { return Scheduler::Get().StopRequested(task); }
}  // namespace detail

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    Scheduler::Get().WaitScaled(h, h.promise().task, seconds);
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    Scheduler::Get().WaitRealtime(h, h.promise().task, seconds);
}

void NextFrame::await_suspend(Routine::Handle h) const { Scheduler::Get().WaitFrame(h, h.promise().task); }

}  // namespace vantrel
