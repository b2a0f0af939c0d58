#pragma once
// Counts every heap block the process takes, through a replaced global operator new (ours and the standard
// library's) and replaced malloc and its kin (Bullet, SQLite, C code); on request also tallies the call stacks
// that take them, to hunt allocations down. Link it into one benchmark executable only.
#include <cstdio>

namespace vantrel {

class HeapCounter {
public:
    static long NewCount();
    static long MallocCount();
    static long Total() { return NewCount() + MallocCount(); }

    // While on, each allocation this thread makes has its call stack tallied: slow, for hunting, not figures.
    static void RecordSites(bool on);
    // The `limit` most frequent stacks, each with its count divided by `per` (e.g. frames), functions and lines.
    static void PrintSites(FILE* out, int limit, long per);
};

}  // namespace vantrel
