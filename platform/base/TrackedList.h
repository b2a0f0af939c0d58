#pragma once
// The lists of live items that a system walks each frame (renderers, UI parts, behaviours, animators). Each item
// keeps its place in a TrackedSlot, so joining and leaving cost O(1) and nothing searches the list; the items
// stay in the order they joined. Leaving leaves a hole that walks skip, closed later (never during a Walk).
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace vantrel {

class TrackedListBase;

// An item's place in one list. It leaves the list when the item goes; a copy of an item is in no list.
class TrackedSlot {
public:
    TrackedSlot() = default;
    TrackedSlot(const TrackedSlot&) {}
    TrackedSlot& operator=(const TrackedSlot&) { return *this; }
    ~TrackedSlot() { Leave(); }

    bool tracked() const { return list_ != nullptr; }
    inline void Leave();

private:
    friend class TrackedListBase;
    TrackedListBase* list_ = nullptr;
    size_t index_ = 0;
};

class TrackedListBase {
public:
    TrackedListBase() = default;
    TrackedListBase(const TrackedListBase&) = delete;
    TrackedListBase& operator=(const TrackedListBase&) = delete;
    ~TrackedListBase() {
        for (Entry& e : entries_)
            if (e.slot) e.slot->list_ = nullptr;
    }

    size_t size() const { return entries_.size() - holes_; }
    // Room for this many more items to join without the list growing.
    void Reserve(size_t room) { entries_.reserve(entries_.size() + room); }
    bool empty() const { return size() == 0; }

    // While a walk is open, the list keeps its holes, so indices of an ongoing loop stay valid; items that
    // join meanwhile come after the walk's end.
    class Walk {
    public:
        explicit Walk(TrackedListBase& list) : list_(list) { ++list_.walking_; }
        ~Walk() {
            if (--list_.walking_ == 0 && list_.holes_ > 0) list_.Compact();
        }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

    private:
        TrackedListBase& list_;
    };

    // Closes the holes, keeping the order.
    void Compact() {
        if (holes_ == 0 || walking_ > 0) return;
        size_t out = 0;
        for (Entry& e : entries_) {
            if (!e.slot) continue;
            e.slot->index_ = out;
            entries_[out++] = e;
        }
        entries_.resize(out);
        holes_ = 0;
    }

protected:
    struct Entry {
        void* item;
        TrackedSlot* slot;
    };

    void Join(void* item, TrackedSlot& slot) {
        if (slot.list_ == this) return;
        slot.Leave();
        // Holes are closed as items join, once they make up half the list.
        if (holes_ > 8 && holes_ * 2 > entries_.size()) Compact();
        slot.list_ = this;
        slot.index_ = entries_.size();
        entries_.push_back({item, &slot});
    }

    // Stable: items that compare equal keep the order they joined in.
    template <class Less>
    void SortEntries(Less less) {
        Compact();
        if (walking_ > 0) return;
        std::stable_sort(entries_.begin(), entries_.end(), less);
        for (size_t i = 0; i < entries_.size(); ++i) entries_[i].slot->index_ = i;
    }

    std::vector<Entry> entries_;

private:
    friend class TrackedSlot;
    void Vacate(TrackedSlot& slot) {
        entries_[slot.index_] = {nullptr, nullptr};
        slot.list_ = nullptr;
        ++holes_;
        if (walking_ == 0 && holes_ * 2 > entries_.size()) Compact();
    }

    size_t holes_ = 0;
    int walking_ = 0;
};

inline void TrackedSlot::Leave() {
    if (list_) list_->Vacate(*this);
}

template <class T>
class TrackedList : public TrackedListBase {
public:
    // Adds the item at the end unless `slot` already holds it here (a slot in another list leaves that first).
    void Add(T* item, TrackedSlot& slot) { Join(item, slot); }

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;

        iterator() = default;
        iterator(const std::vector<Entry>* entries, size_t i, size_t end) : entries_(entries), i_(i), end_(end) {
            Skip();
        }
        T* operator*() const { return static_cast<T*>((*entries_)[i_].item); }
        iterator& operator++() {
            ++i_;
            Skip();
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const iterator& o) const { return i_ == o.i_; }

    private:
        void Skip() {
            // The end is fixed when the walk starts; items that join during it wait for the next one.
            while (i_ < end_ && (i_ >= entries_->size() || !(*entries_)[i_].slot)) ++i_;
        }
        const std::vector<Entry>* entries_ = nullptr;
        size_t i_ = 0;
        size_t end_ = 0;
    };

    iterator begin() const { return iterator(&entries_, 0, entries_.size()); }
    iterator end() const { return iterator(&entries_, entries_.size(), entries_.size()); }

    // Calls fn(item) for the items in the list now, in order, inside a Walk: the hot loops (every behaviour,
    // every animator) take this rather than the iterator.
    template <class Fn>
    void ForEach(Fn fn) {
        Walk walk(*this);
        const size_t count = entries_.size();
        for (size_t i = 0; i < count; ++i)
            if (void* item = entries_[i].item) fn(static_cast<T*>(item));
    }

    // The oldest item; the list must not be empty.
    T* front() const { return *begin(); }
    // The newest item; the list must not be empty.
    T* back() const {
        for (size_t i = entries_.size(); i-- > 0;)
            if (entries_[i].slot) return static_cast<T*>(entries_[i].item);
        return nullptr;
    }

    template <class Less>
    void StableSort(Less less) {
        SortEntries([&](const Entry& a, const Entry& b) {
            return less(static_cast<const T*>(a.item), static_cast<const T*>(b.item));
        });
    }
};

}  // namespace vantrel
