#include "tests/platform/AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VANTREL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTREL_ASAN 1
#endif
#endif

#if VANTREL_ASAN
// Part of the sanitizer runtime's public interface; GCC ships the library but not this header.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace vantrel {
namespace {
thread_local bool counting = false;
thread_local size_t allocations = 0;

void Note() {
    if (counting) ++allocations;
}

#if VANTREL_ASAN
void OnMalloc(const volatile void*, size_t) {
    Note();
}
void OnFree(const volatile void*) {}
// The sanitizer keeps a handful of hook slots and has no way to remove one: install ours once.
[[maybe_unused]] const bool hooks_installed =
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
#endif
}  // namespace

AllocationCounter::AllocationCounter() {
    allocations = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter() {
    counting = false;
}

size_t AllocationCounter::count() const {
    return allocations;
}

#if !VANTREL_ASAN
namespace detail {
void NoteAllocation() {
    Note();
}
}  // namespace detail
#endif

}  // namespace vantrel

#if !VANTREL_ASAN
// The library's other forms of operator new (arrays, no-throw) come through this one.
void* operator new(std::size_t size) {
    vantrel::detail::NoteAllocation();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
#endif
