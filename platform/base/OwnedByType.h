#pragma once
// One instance of each type, made on first use and destroyed newest first with the owner. The engine keeps its
// systems in one and the host's Services its services, so nothing of theirs lives in a global.
#include <cstddef>
#include <memory>
#include <vector>

namespace vantrel {

// Every T stored is derived from Base, which has a virtual destructor.
template <class Base>
class OwnedByType {
public:
    OwnedByType() = default;
    OwnedByType(const OwnedByType&) = delete;
    OwnedByType& operator=(const OwnedByType&) = delete;
    ~OwnedByType() { Clear(); }

    template <class T>
    T* Find() const {
        size_t slot = SlotOf<T>();
        return slot < by_slot_.size() ? static_cast<T*>(by_slot_[slot].get()) : nullptr;
    }

    // `made` tells whether this call created it.
    template <class T>
    T& Get(bool& made) {
        size_t slot = SlotOf<T>();
        if (slot >= by_slot_.size()) by_slot_.resize(slot + 1);
        made = !by_slot_[slot];
        if (made) {
            by_slot_[slot] = std::make_unique<T>();
            order_.push_back(slot);
        }
        return static_cast<T&>(*by_slot_[slot]);
    }

    // Newest first; one made while another is destroyed goes too.
    void Clear() {
        while (!order_.empty()) {
            size_t slot = order_.back();
            order_.pop_back();
            std::unique_ptr<Base> doomed = std::move(by_slot_[slot]);
            doomed.reset();
        }
        by_slot_.clear();
    }

private:
    static size_t NextSlot() {
        static size_t next = 0;
        return next++;
    }
    template <class T>
    static size_t SlotOf() {
        static const size_t slot = NextSlot();
        return slot;
    }

    std::vector<std::unique_ptr<Base>> by_slot_;
    std::vector<size_t> order_;
};

}  // namespace vantrel
