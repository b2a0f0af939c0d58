/*
 * Hands out object table slots on construction and takes them back on destruction, reusing the
 * most recently freed slot before growing the table.
 */
#include "platform/base/Object.h"

namespace vantrel {
namespace detail {
std::vector<ObjectEntry> object_table(1);
}  // namespace detail
namespace {
using detail::ObjectEntry;
std::vector<ObjectEntry>& table = detail::object_table;
std::vector<uint32_t> free_slots;
size_t live = 0;
}  // namespace

Object::Object() {
    if (free_slots.empty()) {
        slot_ = uint32_t(table.size());
        table.push_back({});
    } else {
        slot_ = free_slots.back();
        free_slots.pop_back();
    }
    table[slot_].object = this;
    generation_ = table[slot_].generation;
    ++live;
}

Object::~Object() {
    table[slot_].object = nullptr;
    // References holding the old number stop matching: after slot 3 at generation 1 is freed, its
    // next object gets generation 2.
    ++table[slot_].generation;
    free_slots.push_back(slot_);
    --live;
}

Object* Object::Find(uint32_t slot, uint32_t generation) {
    return Alive(slot, generation) ? table[slot].object : nullptr;
}

size_t Object::LiveCount() { return live; }

}  // namespace vantrel
