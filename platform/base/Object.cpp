#include "platform/base/Object.h"

namespace vantrel {
namespace {
struct Entry {
    Object* object = nullptr;
    uint32_t generation = 1;
};
// Slot 0 stays empty so that a default Ref never matches a live object.
std::vector<Entry> table(1);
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
    ++table[slot_].generation;
    free_slots.push_back(slot_);
    --live;
}

bool Object::Alive(uint32_t slot, uint32_t generation) {
    return slot < table.size() && table[slot].generation == generation && table[slot].object;
}

Object* Object::Find(uint32_t slot, uint32_t generation) {
    return Alive(slot, generation) ? table[slot].object : nullptr;
}

size_t Object::LiveCount() { return live; }

}  // namespace vantrel
