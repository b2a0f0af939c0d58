#pragma once
// SQLite's small heap blocks, kept for reuse. The system's SQLite is built without per-connection lookaside
// memory, so every run of a statement takes its cursor and record buffers from the heap and gives them back
// when it ends: the save that comes with every kill would take a few blocks each time. Once installed,
// SQLite's freed blocks of up to 2 KiB wait on lists by size (at most 256 KiB in all) and are handed out
// again; larger ones (pages, big texts) go to the system at once. Process-wide, as SQLite's allocator is.

namespace vantrel {

class SqliteBlocks {
public:
    // Installs the cache in front of SQLite's own allocator, once. SQLite takes an allocator only before it
    // first starts: when something in the process has already used it, this changes nothing (SQLite keeps
    // working with the heap as before) and says false.
    static bool Install();
    static bool Installed();
};

}  // namespace vantrel
