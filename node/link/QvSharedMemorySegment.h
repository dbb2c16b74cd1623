#pragma once

#include "platform/SharedMappingGuard.h"
#include "shm_format/ShmLayout.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <sys/types.h>

namespace juce
{
/** The node's mapping of the hub's segment. A node never creates, replaces or repairs the
    segment: it attaches to one a hub made ready, and leaves it (see isLost) when the hub closed it,
    it was damaged or another object took its name, to attach to what a hub puts there next. Only
    a hub removes a segment whose hub still beats; a node that detaches last removes the name
    only when the hub's heartbeat stopped, so nothing is left behind once everyone is gone.

    The object must be a regular file of this user, at least as large as the layout, and hold a
    ready layout of this version; anything else is refused, left unmapped and left alone. A name
    is only ever removed while it still names the object this accessor mapped (same device and
    inode). The mapping is guarded against the fault of an object that another process shrinks
    (qv::platform::SharedMappingGuard): a touch past its end reads zeros, and isLost says so.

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

    /** True when the mapped segment is no longer one to stay on: it lost its pages (shrunk), its
        layout was overwritten, or the name now names another object. A removed name alone is not
        a loss (the hub that beats in the mapping makes a new segment, and closes this one). A few
        system calls. */
    bool isLost() const;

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
    qv::platform::SharedMappingGuard mappingGuard;
    void* mapping = nullptr;
    size_t mappedLength = 0;
    int descriptor = -1;
    dev_t device = 0;
    ino_t inode = 0;
    String name;

    JUCE_DECLARE_NON_COPYABLE (QvSharedMemorySegment)
};
} // namespace juce
