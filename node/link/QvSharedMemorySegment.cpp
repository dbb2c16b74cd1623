/*
 * Runs the node side of the segment's lifecycle. attach opens an existing object by name and
 * checks its type, owner and size. It maps the object under the fault guard, counts itself in, and
 * keeps the mapping only when the layout is valid. The name, device and inode recorded at attach
 * let isLost and unlinkIfStillOurs tell whether the name still leads to the mapped object. release
 * and detach each take the header pointer with one exchange, so each attach is counted down at
 * most once, and both end in unmap.
 */
#include "QvSharedMemorySegment.h"

#include "shm_format/ShmSeconds.h"
#include "shm_format/ShmSlotOps.h"

#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace juce
{
namespace
{
    // Serialises setting and reading the override, so no reader sees a String that is half
    // assigned.
    std::mutex nameLock;
    String& nameOverride()
    {
        static String name;
        return name;
    }

    // The name must start with the required prefix and have at least one more character, so the
    // bare prefix is refused.
    bool isAllowedName (const String& name)
    {
        return name.startsWith (ShmFormat::requiredNamePrefix)
               && name.length() > (int) std::strlen (ShmFormat::requiredNamePrefix);
    }

    // Same object means same device and inode; a failed fstat counts as a different object.
    bool sameObject (int descriptor, dev_t device, ino_t inode)
    {
        struct stat info
        {
        };
        return fstat (descriptor, &info) == 0 && info.st_dev == device && info.st_ino == inode;
    }
} // namespace

void QvSharedMemorySegment::setSegmentNameOverride (const String& newName)
{
    const std::lock_guard<std::mutex> lock (nameLock);
    nameOverride() = newName;
}

String QvSharedMemorySegment::getSegmentName()
{
    const std::lock_guard<std::mutex> lock (nameLock);
    return nameOverride().isNotEmpty() ? nameOverride() : String (ShmFormat::segmentName);
}

QvSharedMemorySegment::~QvSharedMemorySegment() { detach(); }

bool QvSharedMemorySegment::attach()
{
    if (isAttached())
        return true;

    // Kept so that isLost and unlinkIfStillOurs probe the name this mapping came from, even if the
    // override changes later.
    name = getSegmentName();
    if (! isAllowedName (name))
        return false;

    // There is no O_CREAT, so a missing name fails here and a node never creates the object.
    const auto fd = shm_open (name.toRawUTF8(), O_RDWR, 0);
    if (fd < 0)
        return false;

    // Only a segment of this user is trusted with the node's results; a short one would fault on
    // first touch.
    struct stat info
    {
    };
    if (fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_uid != geteuid()
        || info.st_size < (off_t) ShmFormat::totalSize)
    {
        close (fd);
        return false;
    }

    auto* address = mmap (nullptr, (size_t) ShmFormat::totalSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED)
    {
        close (fd);
        return false;
    }

    // guarded before the first touch: the object may shrink at any time
    mappingGuard.guard (address, (size_t) ShmFormat::totalSize);

    auto* segment = static_cast<Shm_Segment*> (address);
    // Counted in before the layout check; a refused layout takes the count back down below.
    shmFetchAdd (segment->header.attachCount, 1u);

    mapping = address;
    mappedLength = (size_t) ShmFormat::totalSize;
    descriptor = fd;
    device = info.st_dev;
    inode = info.st_ino;

    if (ShmSlotOps::isValidLayout (segment->header))
    {
        header.store (segment, std::memory_order_release);
        return true;
    }

    // Not ours to judge: a hub still initialising, another build's hub (an update installed while
    // a host runs) or a damaged segment, which a hub of this build replaces.
    shmDecrementToZero (segment->header.attachCount);
    unmap();
    return false;
}

void QvSharedMemorySegment::release() noexcept
{
    // After the exchange, a second release or a later detach finds null and skips the count. A
    // faulted mapping is not counted down, because its pages may read zeros.
    if (auto* segment = header.exchange (nullptr, std::memory_order_acq_rel);
        segment != nullptr && ! mappingGuard.hasFaulted())
        shmDecrementToZero (segment->header.attachCount);

    unmap();
}

bool QvSharedMemorySegment::isLost() const
{
    const auto* segment = getSegment();
    if (segment == nullptr)
        return false;

    struct stat own
    {
    };
    if (mappingGuard.hasFaulted() || fstat (descriptor, &own) != 0
        || own.st_size < (off_t) ShmFormat::totalSize || ! ShmSlotOps::isValidLayout (segment->header))
        return true;

    // A name that cannot be opened is not a loss. Only a name that opens onto another device or
    // inode is.
    const auto fd = shm_open (name.toRawUTF8(), O_RDONLY, 0);
    if (fd < 0)
        return false;

    const auto elsewhere = ! sameObject (fd, device, inode);
    close (fd);
    return elsewhere;
}

void QvSharedMemorySegment::detach() noexcept
{
    auto* segment = header.exchange (nullptr, std::memory_order_acq_rel);
    if (segment == nullptr)
    {
        unmap();
        return;
    }

    // After a fault the header may read zeros, so the count and the closed flag are left untouched
    // and the name stays.
    if (mappingGuard.hasFaulted())
    {
        unmap();
        return;
    }

    // Decided by the decrement itself, so two nodes leaving at once cannot both miss being last.
    // A hub that still beats owns the segment whatever the count says.
    const auto last = shmDecrementToZero (segment->header.attachCount) == 1u;
    const auto hubGone = ShmSeconds::isBehindBy (ShmSeconds::now(),
                                                 shmLoad (segment->header.hubHeartbeat),
                                                 ShmFormat::hubHeartbeatDeadSeconds);
    // Example: leaving last with a beating hub and closed 0 keeps the name. Leaving last with
    // closed 1, or with a heartbeat older than the dead limit, marks the segment closed and
    // unlinks it.
    const auto remove = last && (hubGone || shmLoad (segment->header.closed) != 0);
    if (remove)
        shmStore (segment->header.closed, 1u);
    unmap();

    if (remove)
        unlinkIfStillOurs();
}

void QvSharedMemorySegment::unmap() noexcept
{
    mappingGuard.release();

    if (mapping != nullptr)
        munmap (mapping, mappedLength);

    if (descriptor >= 0)
        close (descriptor);

    mapping = nullptr;
    mappedLength = 0;
    // Reset so that a second unmap (release, then the destructor's detach) closes and unmaps
    // nothing.
    descriptor = -1;
}

void QvSharedMemorySegment::unlinkIfStillOurs() const noexcept
{
    const auto fd = shm_open (name.toRawUTF8(), O_RDONLY, 0);
    if (fd < 0)
        return;

    const auto ours = sameObject (fd, device, inode);
    close (fd);

    if (ours)
        shm_unlink (name.toRawUTF8());
}

bool QvSharedMemorySegment::nameExists() const
{
    // Probes the current name, not the one stored at attach, so it works while unattached.
    const auto probeName = getSegmentName();
    if (! isAllowedName (probeName))
        return false;

    // Opened read-write as attach does, so a name this process could not attach to also reads as
    // absent.
    const auto fd = shm_open (probeName.toRawUTF8(), O_RDWR, 0);
    if (fd < 0)
        return false;

    close (fd);
    return true;
}
} // namespace juce
