#pragma once
// Counts the heap allocations this thread makes while a counter is alive, to show that steady play allocates
// nothing. Under AddressSanitizer it listens through the sanitizer's allocation hook, so the sanitizer's own
// operator new stays in place; without a sanitizer the test binary's global operator new does the counting.
#include <cstddef>

namespace vantrel {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    size_t count() const;
};

}  // namespace vantrel
