/*
 * Replaces the process's allocation functions to count heap requests and, when asked, to record
 * the call stacks that make them. The replacements bump a counter and forward to glibc's own
 * allocator; operator new bypasses the malloc replacement, so one request does not raise both
 * counters. While a thread records, its stacks are hashed into a fixed table. PrintSites then
 * ranks that table and has addr2line turn the addresses into source lines. Frees are passed on
 * uncounted.
 */
#include "bench/HeapCounter.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

extern "C" {
// glibc's own entry points to its allocator. Calling plain malloc from the replacements below
// would lead back into them.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace vantrel {
namespace {

// Relaxed order is enough for these counters: they are bare totals, and no other data is published
// through them.
std::atomic<long> new_count{0};
std::atomic<long> malloc_count{0};

// The innermost 16 frames identify a site, so stacks that differ only further out are counted
// together.
constexpr int Depth = 16;
// Frames of the recorder and of the hook above the allocating code.
constexpr int Skipped = 2;
// A hash of 0 marks a free slot. The first depth entries of frames are valid, innermost call
// first.
struct Site {
    uint64_t hash = 0;
    long count = 0;
    int depth = 0;
    void* frames[Depth] = {};
};
// A fixed table, so recording takes no heap of its own; stacks past its size are dropped.
constexpr size_t SiteSlots = 1 << 13;
Site sites[SiteSlots];
// Only the thread that asked records, so the table needs no lock.
thread_local bool recording = false;
// Set while a stack is being taken, so an allocation made during that work returns at once instead
// of recursing.
thread_local bool inside_recorder = false;

// Must stay a real frame of its own, because Skipped counts on it being on the stack.
[[gnu::noinline]] void RecordSite() {
    if (inside_recorder) return;
    inside_recorder = true;
    void* frames[Depth + Skipped];
    const int n = backtrace(frames, Depth + Skipped) - Skipped;
    if (n > 0) {
        uint64_t hash = 1469598103934665603ull;
        // The order of the addresses affects the result, and the skipped frames are left out.
        for (int i = 0; i < n; ++i) hash = (hash ^ uint64_t(uintptr_t(frames[i + Skipped]))) * 1099511628211ull;
        // 0 is reserved for free slots, so a stack that hashes to it is filed under 1.
        if (hash == 0) hash = 1;
        // Linear probing: hash 8195 starts at slot 3 and tries 4 next, until it meets its own hash
        // or a free slot. When the table is full, the loop ends without storing anything.
        for (size_t probe = 0; probe < SiteSlots; ++probe) {
            Site& s = sites[(hash + probe) & (SiteSlots - 1)];
            if (s.hash == hash) {
                ++s.count;
                break;
            }
            if (s.hash == 0) {
                s.hash = hash;
                s.count = 1;
                s.depth = n;
                std::memcpy(s.frames, frames + Skipped, sizeof(void*) * size_t(n));
                break;
            }
        }
    }
    inside_recorder = false;
}

inline void NoteNew() {
    new_count.fetch_add(1, std::memory_order_relaxed);
    if (recording) RecordSite();
}
inline void NoteMalloc() {
    malloc_count.fetch_add(1, std::memory_order_relaxed);
    if (recording) RecordSite();
}

// "file:line" for each return address, through addr2line, one call per module.
std::vector<std::string> Describe(const std::vector<void*>& addresses) {
    // Results keep the order of the addresses, which PrintSites relies on to match them to its
    // frames.
    std::vector<std::string> text(addresses.size());
    Dl_info self{};
    // Looks up this function's own module, so that addresses from the same module can be
    // recognised by their load base.
    dladdr(reinterpret_cast<void*>(&Describe), &self);
    // Read here: in addr2line's own process the link would name addr2line.
    char exe[4096];
    const ssize_t exe_length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string self_path = exe_length > 0 ? std::string(exe, size_t(exe_length)) : std::string();
    std::map<std::string, std::vector<size_t>> by_module;
    std::vector<uintptr_t> offsets(addresses.size());
    for (size_t i = 0; i < addresses.size(); ++i) {
        // A return address points past its call: look up the call itself.
        void* at = static_cast<char*>(addresses[i]) - 1;
        Dl_info info{};
        if (!dladdr(at, &info) || !info.dli_fname) {
            text[i] = "?";
            continue;
        }
        // addr2line expects an offset within the module, not the address it was loaded at.
        offsets[i] = uintptr_t(at) - uintptr_t(info.dli_fbase);
        // For the program itself dladdr may give the name it was started with, which need not be a
        // usable path, so the resolved one is preferred.
        by_module[info.dli_fbase == self.dli_fbase && !self_path.empty() ? self_path : info.dli_fname].push_back(i);
    }
    for (auto& [module, indices] : by_module) {
        // The -a option prints the address ahead of its result, and -i adds the inlined callers on
        // further lines; the loop below depends on both.
        std::string command = "addr2line -C -f -i -p -a -e '" + module + "'";
        char hex[32];
        for (size_t i : indices) {
            std::snprintf(hex, sizeof hex, " 0x%llx", static_cast<unsigned long long>(offsets[i]));
            command += hex;
        }
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) continue;
        size_t k = 0;
        bool first = true;
        char line[4096];
        while (std::fgets(line, sizeof line, pipe)) {
            std::string s(line);
            while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
            // A line starting with an address opens the next result, so k advances on all of these
            // but the first. Lines without one are inlined callers and are appended to the current
            // entry.
            if (s.rfind("0x", 0) == 0) {
                if (!first) ++k;
                first = false;
                const size_t colon = s.find(": ");
                s = colon == std::string::npos ? s : s.substr(colon + 2);
            }
            if (k >= indices.size()) break;
            std::string& out = text[indices[k]];
            if (!out.empty()) out += "\n        ";
            out += s;
        }
        pclose(pipe);
        const std::string name = module.substr(module.rfind('/') + 1);
        // An unresolved address falls back to the module's file name and a decimal offset, such as
        // "libc.so.6+4660".
        for (size_t i : indices)
            if (text[i].empty() || text[i].rfind("??", 0) == 0) text[i] = name + "+" + std::to_string(offsets[i]);
    }
    return text;
}

}  // namespace

long HeapCounter::NewCount() { return new_count.load(std::memory_order_relaxed); }
long HeapCounter::MallocCount() { return malloc_count.load(std::memory_order_relaxed); }

// Switching recording off and on again does not clear the table, so counts from several stretches
// add up.
void HeapCounter::RecordSites(bool on) {
    if (on) {
        // The first backtrace loads the unwinder, which allocates: get that done before recording.
        void* warm[4];
        backtrace(warm, 4);
    }
    recording = on;
}

void HeapCounter::PrintSites(FILE* out, int limit, long per) {
    const bool was_recording = recording;
    // The report allocates vectors and strings of its own, which must not enter the table while it
    // is being read. The caller's setting is put back at the end.
    recording = false;
    std::vector<const Site*> used;
    for (const Site& s : sites)
        if (s.hash) used.push_back(&s);
    std::sort(used.begin(), used.end(), [](const Site* a, const Site* b) { return a->count > b->count; });
    // A negative limit counts as 0 and prints no sites.
    if (used.size() > size_t(std::max(0, limit))) used.resize(size_t(std::max(0, limit)));
    std::vector<void*> addresses;
    // All stacks are laid end to end in one list, so addr2line is started once per module instead
    // of once per site.
    for (const Site* s : used) addresses.insert(addresses.end(), s->frames, s->frames + s->depth);
    const std::vector<std::string> text = Describe(addresses);
    size_t k = 0;
    for (const Site* s : used) {
        // With per at 600, a count of 1200 prints as 2.000; a per of 0 or less prints 0.
        std::fprintf(out, "site: %.3f per frame (%ld)\n", per > 0 ? double(s->count) / double(per) : 0.0, s->count);
        for (int i = 0; i < s->depth; ++i) {
            // One line per frame: its outermost source line, which is the project's own code when the
            // standard library's was inlined into it.
            const std::string& t = text[k++];
            // The last such mark precedes the outermost caller; 13 is the length of the mark with
            // its space.
            const size_t last = t.rfind("(inlined by) ");
            std::string line = last == std::string::npos ? t : t.substr(last + 13);
            const size_t at = line.rfind(" at ");
            const size_t paren = line.find('(');
            // Drops the parameter list: "Foo(int) at a.cpp:5" becomes "Foo at a.cpp:5".
            if (at != std::string::npos && paren != std::string::npos && paren < at)
                line = line.substr(0, paren) + line.substr(at);
            // Skips system headers and the C runtime's startup code. The index k has already moved
            // on, so later frames stay matched to their text.
            if (line.find("/usr/include/") != std::string::npos || line.find("csu/") != std::string::npos) continue;
            std::fprintf(out, "    %s\n", line.c_str());
        }
    }
    recording = was_recording;
}

}  // namespace vantrel

// The standard library's array and no-throw forms come through these.
void* operator new(std::size_t size) {
    vantrel::NoteNew();
    // A request for zero bytes must still yield a non-null pointer, so it asks for one byte.
    if (void* p = __libc_malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    vantrel::NoteNew();
    // Raises small alignments to pointer size: 4 becomes 8 on a 64-bit system.
    if (void* p = __libc_memalign(std::max(sizeof(void*), size_t(alignment)), size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Blocks from both forms of new come from glibc's allocator, aligned or not, so one release
// function serves all the forms of delete.
void operator delete(void* block) noexcept { __libc_free(block); }
void operator delete(void* block, std::size_t) noexcept { __libc_free(block); }
void operator delete(void* block, std::align_val_t) noexcept { __libc_free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { __libc_free(block); }

extern "C" {
void* malloc(size_t size) {
    // Counted before the attempt, so failed requests are included, here and in the functions
    // below.
    vantrel::NoteMalloc();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    vantrel::NoteMalloc();
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    // Counts as one request whether the block grows in place or moves.
    vantrel::NoteMalloc();
    return __libc_realloc(block, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    vantrel::NoteMalloc();
    return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size) {
    vantrel::NoteMalloc();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    vantrel::NoteMalloc();
    void* p = __libc_memalign(alignment, size);
    // This function reports failure through its return value, and the caller's pointer is left as
    // it was.
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* block) { __libc_free(block); }
}
