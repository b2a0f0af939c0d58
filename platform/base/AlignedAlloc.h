#pragma once
// Aligned heap blocks that every C library we ship on can give: std::aligned_alloc is missing from older phones'
// C library (Android's before API level 28), while posix_memalign is everywhere.
#include <cstddef>
#include <cstdlib>

namespace vantrel {

// A block of `size` bytes aligned to `alignment` (a power of two), released with std::free; null when no memory
// is left.
inline void* AlignedAlloc(std::size_t alignment, std::size_t size) {
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    void* block = nullptr;
    return posix_memalign(&block, alignment, size ? size : 1) == 0 ? block : nullptr;
}

}  // namespace vantrel
