#pragma once

#include "shm_format/ShmLayout.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <sys/types.h>

namespace juce
{
/** The node's mapping of the hub's segment. A node never creates the segment: it attaches to one
    a hub made ready, and the process that detaches last marks it closed and removes its name.

    The object must be a regular file of this user, at least as large as the layout, and hold a
    ready layout of this version; anything else is refused and left unmapped. A segment of another
    layout version also loses its name, so a hub of this version can make a fresh one. A name is
    only ever removed while it still names the object this accessor mapped (same device and
    inode): a hub may have put a new segment under it in the meantime.

    Thread contract: attach, release and destruction on the message thread; getSegment on any
    thread (an acquire load). The caller makes sure no other thread uses the mapping while it is
    released or destroyed.
*/
class QvSharedMemorySegment
{
public:
    QvSharedMemorySegment() = default;

    /** Detaches (see detach). */
    ~QvSharedMemorySegment();

    /** Opens, maps and validates the segment; true when the mapping is usable. An accessor that
        is attached already stays as it is and returns true. */
    bool attach();

    /** What a node does when the hub closed the segment: attach count down, unmap, close; no
        last-attacher test and the name stays. */
    void release() noexcept;

    /** Whether a segment exists under the name (a cheap probe before attaching again). */
    bool nameExists() const;

    /** The mapping, or null while not attached. */
    Shm_Segment* getSegment() const noexcept { return header.load (std::memory_order_acquire); }
    bool isAttached() const noexcept { return getSegment() != nullptr; }

    /** Whether both accessors have the same object mapped (one may be a mapping made before the
        other). */
    bool mapsSameObjectAs (const QvSharedMemorySegment& other) const noexcept
    {
        return isAttached() && other.isAttached() && device == other.device && inode == other.inode;
    }

    /** The name every accessor uses; tests and test hosts give each run its own. An empty name
        restores the default. */
    static void setSegmentNameOverride (const String& name);
    static String getSegmentName();

private:
    /** The last attacher marks the segment closed and removes its name. */
    void detach() noexcept;
    void unmap() noexcept;
    void unlinkIfStillOurs() const noexcept;

    std::atomic<Shm_Segment*> header { nullptr };
    void* mapping = nullptr;
    size_t mappedLength = 0;
    int descriptor = -1;
    dev_t device = 0;
    ino_t inode = 0;
    String name;

    JUCE_DECLARE_NON_COPYABLE (QvSharedMemorySegment)
};
} // namespace juce
