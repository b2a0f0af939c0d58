#pragma once
// Every game object and component is an Object: it owns a slot in the object table, and Ref<T> names it by
// slot and generation, so a reference reads as empty once its target is gone, even after the slot is reused.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace vantrel {

class Object;

namespace detail {
// The object table behind Object::Alive, which every Ref reads on every use: inline, so a look costs no call.
struct ObjectEntry {
    Object* object = nullptr;
    uint32_t generation = 1;
};
// Slot 0 stays empty so that a default Ref never matches a live object.
extern std::vector<ObjectEntry> object_table;
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }

    // True between a deferred Destroy and the end-of-frame flush that deletes the object.
    bool destroy_pending() const { return destroy_pending_; }

    static bool Alive(uint32_t slot, uint32_t generation) {
        const std::vector<detail::ObjectEntry>& table = detail::object_table;
        return slot < table.size() && table[slot].generation == generation && table[slot].object;
    }
    static Object* Find(uint32_t slot, uint32_t generation);
    static size_t LiveCount();

protected:
    friend class Scene;
    friend class GameObject;
    friend class Engine;
    bool destroy_pending_ = false;

private:
    uint32_t slot_;
    uint32_t generation_;
};

class RefBase {
public:
    RefBase() = default;
    explicit RefBase(const Object* target) { Reset(target); }
    void Reset(const Object* target = nullptr) {
        if (target) {
            slot_ = target->slot();
            generation_ = target->generation();
            raw_ = const_cast<Object*>(target);
        } else {
            slot_ = 0;
            generation_ = 0;
            raw_ = nullptr;
        }
    }
    // A reference taken from an object names a slot that exists for good (the table never shrinks), and the
    // slot's generation moves on when its object goes: one comparison tells whether the target still lives.
    Object* GetObject() const {
        return raw_ && detail::object_table.data()[slot_].generation == generation_ ? raw_ : nullptr;
    }
    bool Empty() const { return GetObject() == nullptr; }
    // Identity, even after the target is gone.
    bool SameTarget(const RefBase& other) const {
        return slot_ == other.slot_ && generation_ == other.generation_ && raw_ == other.raw_;
    }

protected:
    Object* raw_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* target) : RefBase(target) {}
    Ref(const T& target) : RefBase(&target) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : RefBase(other.get()) {}

    T* get() const { return static_cast<T*>(GetObject()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    Ref& operator=(const T* target) {
        Reset(target);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
};

// Removes empty references from a list, keeping the order of the rest.
template <class T>
void EraseEmpty(std::vector<Ref<T>>& list) {
    std::erase_if(list, [](const Ref<T>& r) { return !r; });
}

}  // namespace vantrel
