#pragma once
// Multicast callbacks, raised synchronously in subscription order. Subscribing returns a move-only token
// that unsubscribes when dropped; either side may go first, and handlers may edit the list mid-raise.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vantrel {

namespace detail {
struct EventCore {
    virtual ~EventCore() = default;
    virtual void Remove(uint64_t id) = 0;
};
}  // namespace detail

class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::EventCore> core, uint64_t id) : core_(std::move(core)), id_(id) {}
    Subscription(Subscription&& other) noexcept : core_(std::move(other.core_)), id_(std::exchange(other.id_, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            core_ = std::move(other.core_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (id_ == 0) return;
        if (auto core = core_.lock()) core->Remove(id_);
        core_.reset();
        id_ = 0;
    }
    bool active() const { return id_ != 0 && !core_.expired(); }

private:
    std::weak_ptr<detail::EventCore> core_;
    uint64_t id_ = 0;
};

// Keeps any number of subscriptions alive together; handy for a component's lifetime.
class SubscriptionSet {
public:
    void Add(Subscription s) { subs_.push_back(std::move(s)); }
    void Clear() { subs_.clear(); }
    SubscriptionSet& operator+=(Subscription s) {
        Add(std::move(s));
        return *this;
    }

private:
    std::vector<Subscription> subs_;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    // A copied component starts with no subscribers; moving keeps them (tokens follow the core).
    Event(Event&&) noexcept = default;
    Event& operator=(Event&& other) noexcept {
        if (this != &other) {
            Clear();
            core_ = std::move(other.core_);
        }
        return *this;
    }
    // A raise in progress stops here: the handlers left may belong to whoever just destroyed the event.
    ~Event() { Clear(); }

    [[nodiscard]] Subscription Subscribe(Handler handler) {
        Core& c = core();
        uint64_t id = ++c.next_id;
        c.slots.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return Subscription(core_, id);
    }

    // Handlers added during a raise wait for the next one; handlers removed during a raise are skipped.
    void Invoke(Args... args) {
        if (!core_) return;
        std::shared_ptr<Core> keep = core_;  // the event may be destroyed by a handler
        Core& c = *keep;
        size_t count = c.slots.size();
        ++c.raising;
        for (size_t i = 0; i < count && i < c.slots.size(); ++i) {
            if (c.slots[i].id == 0) continue;
            // Hold the handler, not the slot: subscribing may move the slots and unsubscribing may drop it.
            // Sharing it costs no allocation, where copying a large std::function would, on every raise.
            std::shared_ptr<Handler> h = c.slots[i].handler;
            (*h)(args...);
        }
        if (--c.raising == 0 && c.dead > 0) c.Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

    size_t Count() const {
        if (!core_) return 0;
        return core_->slots.size() - core_->dead;
    }
    void Clear() {
        if (!core_) return;
        if (core_->raising > 0) {
            for (auto& s : core_->slots)
                if (s.id != 0) s.id = 0, ++core_->dead;
        } else {
            core_->slots.clear();
        }
    }

private:
    struct Slot {
        uint64_t id;
        std::shared_ptr<Handler> handler;
    };
    struct Core : detail::EventCore {
        std::vector<Slot> slots;
        uint64_t next_id = 0;
        int raising = 0;
        size_t dead = 0;
        void Remove(uint64_t id) override {
            for (auto& s : slots) {
                if (s.id != id || id == 0) continue;
                s.id = 0;
                if (raising > 0) {
                    ++dead;
                } else {
                    std::erase_if(slots, [](const Slot& x) { return x.id == 0; });
                }
                return;
            }
        }
        void Compact() {
            std::erase_if(slots, [](const Slot& x) { return x.id == 0; });
            dead = 0;
        }
    };
    Core& core() {
        if (!core_) core_ = std::make_shared<Core>();
        return *core_;
    }
    std::shared_ptr<Core> core_;
};

}  // namespace vantrel
