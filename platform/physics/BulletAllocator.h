#pragma once
// Routes Bullet's memory through free lists per block size. Bullet frees and takes again broadphase nodes
// whenever bodies start or stop moving; recycled here, steady play stays off the heap.
namespace vantrel {

class BulletAllocator {
public:
    // Installed once for the whole process, before Bullet allocates anything (at static initialisation).
    static bool Install();
};

}  // namespace vantrel
