#include "platform/physics/BulletAllocator.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>

#include <LinearMath/btAlignedAllocator.h>

#include "platform/base/AlignedAlloc.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VANTREL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VANTREL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VANTREL_POISON(p, n) ((void)(p), (void)(n))
#define VANTREL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace vantrel {

namespace {

constexpr size_t Granule = 16;
constexpr size_t Classes = 32;  // pooled blocks up to 512 bytes; bigger ones go to the heap each time
constexpr uint32_t Magic = 0x7e11b0a7;

// Sits right before every block handed out. Class 0 marks a heap block, `offset` bytes past its start.
struct Header {
    uint32_t size_class;
    uint32_t magic;
    uint64_t offset;
};
static_assert(sizeof(Header) == Granule);

struct FreeBlock {
    FreeBlock* next;
};

FreeBlock* free_lists[Classes] = {};
// Per size class: blocks made so far, and how many of them wait in the free list.
size_t made[Classes] = {};
size_t waiting[Classes] = {};
std::atomic_flag lock = ATOMIC_FLAG_INIT;

struct Guard {
    Guard() {
        while (lock.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Guard() { lock.clear(std::memory_order_release); }
};

Header* HeaderOf(void* block) {
    return reinterpret_cast<Header*>(static_cast<char*>(block) - sizeof(Header));
}

void* NewBlock(size_t size_class) {
    auto* base = static_cast<char*>(AlignedAlloc(Granule, (size_class + 1) * Granule));
    if (!base) std::abort();
    *reinterpret_cast<Header*>(base) = {uint32_t(size_class), Magic, 0};
    return base + Granule;
}

void* Allocate(size_t size, int alignment) {
    const size_t align = std::max(Granule, size_t(alignment));
    const size_t size_class = std::max<size_t>(1, (size + Granule - 1) / Granule);
    if (align == Granule && size_class <= Classes) {
        {
            Guard guard;
            if (FreeBlock* block = free_lists[size_class - 1]) {
                VANTREL_UNPOISON(block, size_class * Granule);
                free_lists[size_class - 1] = block->next;
                --waiting[size_class - 1];
                return block;
            }
            ++made[size_class - 1];
        }
        return NewBlock(size_class);
    }
    const size_t total = (align + size + align - 1) / align * align;
    auto* base = static_cast<char*>(AlignedAlloc(align, total));
    if (!base) std::abort();
    *reinterpret_cast<Header*>(base + align - Granule) = {0, Magic, align};
    return base + align;
}

void Free(void* block) {
    if (!block) return;
    Header* header = HeaderOf(block);
    // Not ours (allocated before the free lists were in): Bullet's default keeps the real start just before.
    if (header->magic != Magic) {
        std::free(reinterpret_cast<void**>(block)[-1]);
        return;
    }
    if (header->size_class == 0) {
        std::free(static_cast<char*>(block) - header->offset);
        return;
    }
    const size_t size_class = header->size_class;
    Guard guard;
    auto* free_block = static_cast<FreeBlock*>(block);
    free_block->next = free_lists[size_class - 1];
    free_lists[size_class - 1] = free_block;
    ++waiting[size_class - 1];
    // Poisoned while it waits, so that a use after free still shows under the address sanitizer.
    VANTREL_POISON(static_cast<char*>(block) + sizeof(FreeBlock), size_class * Granule - sizeof(FreeBlock));
}

}  // namespace

void BulletAllocator::Reserve() {
    for (size_t size_class = 1; size_class <= Classes; ++size_class) {
        size_t missing = 0;
        {
            Guard guard;
            const size_t busy = std::max(BusyRoom, SmallRoomBytes / ((size_class + 1) * Granule));
            const size_t room = made[size_class - 1] > 0 ? busy : IdleRoom;
            if (waiting[size_class - 1] < room) missing = room - waiting[size_class - 1];
            made[size_class - 1] += missing;
        }
        for (size_t i = 0; i < missing; ++i) Free(NewBlock(size_class));
    }
}

bool BulletAllocator::Install() {
    static const bool installed = [] {
        btAlignedAllocSetCustomAligned(Allocate, Free);
        return true;
    }();
    return installed;
}

// Before main, so that no Bullet block can predate the free lists.
[[maybe_unused]] static const bool bullet_allocator_installed = BulletAllocator::Install();

}  // namespace vantrel
