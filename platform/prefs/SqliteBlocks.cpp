#include "platform/prefs/SqliteBlocks.h"

#include <sqlite3.h>

#include <cstddef>
#include <mutex>

namespace vantrel {
namespace {

// SQLite's own allocator rounds every size up to 8 bytes and remembers it, so a block's size says its list.
constexpr int Granule = 8;
constexpr int Largest = 2048;
constexpr std::size_t MostKept = 256 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// SQLite's default methods, which every block still comes from and goes back to.
sqlite3_mem_methods system_methods{};
// SQLite may be called from more than one thread, and not every build of it serialises its allocator calls.
std::mutex lock;
FreeBlock* kept[Largest / Granule + 1] = {};
std::size_t kept_bytes = 0;
bool installed = false;

int RoundedSize(int size) {
    return (size + Granule - 1) / Granule * Granule;
}

void* Malloc(int size) {
    if (size <= 0 || size > Largest) return system_methods.xMalloc(size);
    const int rounded = RoundedSize(size);
    {
        std::lock_guard<std::mutex> hold(lock);
        if (FreeBlock* block = kept[rounded / Granule]) {
            kept[rounded / Granule] = block->next;
            kept_bytes -= std::size_t(rounded);
            return block;
        }
    }
    return system_methods.xMalloc(rounded);
}

void Free(void* memory) {
    if (!memory) return;
    const int size = system_methods.xSize(memory);
    if (size > 0 && size <= Largest && size % Granule == 0) {
        std::lock_guard<std::mutex> hold(lock);
        if (kept_bytes + std::size_t(size) <= MostKept) {
            auto* block = static_cast<FreeBlock*>(memory);
            block->next = kept[size / Granule];
            kept[size / Granule] = block;
            kept_bytes += std::size_t(size);
            return;
        }
    }
    system_methods.xFree(memory);
}

void* Realloc(void* memory, int size) {
    return system_methods.xRealloc(memory, size);
}

int Size(void* memory) {
    return system_methods.xSize(memory);
}

int Roundup(int size) {
    return system_methods.xRoundup(size);
}

int Init(void*) {
    return system_methods.xInit(system_methods.pAppData);
}

void Shutdown(void*) {
    {
        std::lock_guard<std::mutex> hold(lock);
        for (FreeBlock*& list : kept) {
            while (FreeBlock* block = list) {
                list = block->next;
                system_methods.xFree(block);
            }
        }
        kept_bytes = 0;
    }
    system_methods.xShutdown(system_methods.pAppData);
}

}  // namespace

bool SqliteBlocks::Install() {
    static const bool done = [] {
        sqlite3_mem_methods methods{};
        // Both calls are refused once SQLite has started.
        if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &methods) != SQLITE_OK || !methods.xMalloc) return false;
        system_methods = methods;
        const sqlite3_mem_methods ours{Malloc, Free, Realloc, Size, Roundup, Init, Shutdown, nullptr};
        installed = sqlite3_config(SQLITE_CONFIG_MALLOC, &ours) == SQLITE_OK;
        return installed;
    }();
    return done;
}

bool SqliteBlocks::Installed() {
    return installed;
}

}  // namespace vantrel
