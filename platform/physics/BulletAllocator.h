#pragma once
// Routes Bullet's memory through free lists per block size. Bullet frees and takes again broadphase nodes
// whenever bodies start or stop moving; recycled here, steady play stays off the heap.
#include <cstddef>

namespace vantrel {

class BulletAllocator {
public:
    // Installed once for the whole process, before Bullet allocates anything (at static initialisation).
    static bool Install();
    // Tops up each block size's free list, so that play reaching a new peak of pairs, contacts or shapes
    // takes no heap in the middle of a frame: BusyRoom blocks for a size already in use (or SmallRoomBytes'
    // worth of the smallest sizes, whichever is more: a crowd's pairs of compound shapes take many tiny
    // blocks), IdleRoom for the rest. Called once a scene is built; about 400 KB in all for the game scene.
    static void Reserve();
    static constexpr size_t BusyRoom = 128;
    static constexpr size_t SmallRoomBytes = 8192;
    static constexpr size_t IdleRoom = 8;
};

}  // namespace vantrel
