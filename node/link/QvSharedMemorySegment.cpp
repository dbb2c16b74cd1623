#include "QvSharedMemorySegment.h"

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
    std::mutex nameLock;
    String& nameOverride()
    {
        static String name;
        return name;
    }

    bool isAllowedName (const String& name)
    {
        return name.startsWith (ShmFormat::requiredNamePrefix)
               && name.length() > (int) std::strlen (ShmFormat::requiredNamePrefix);
    }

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

    name = getSegmentName();
    if (! isAllowedName (name))
        return false;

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

    auto* segment = static_cast<Shm_Segment*> (address);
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

    // A hub still initialising (state 0 or 1) keeps its segment; another layout version loses its
    // name so that a hub of this version makes a new one.
    const auto otherVersion = shmLoad (segment->header.version) != ShmFormat::layoutVersion;
    shmDecrementToZero (segment->header.attachCount);
    unmap();
    if (otherVersion)
        unlinkIfStillOurs();
    return false;
}

void QvSharedMemorySegment::release() noexcept
{
    if (auto* segment = header.exchange (nullptr, std::memory_order_acq_rel))
        shmDecrementToZero (segment->header.attachCount);

    unmap();
}

void QvSharedMemorySegment::detach() noexcept
{
    auto* segment = header.exchange (nullptr, std::memory_order_acq_rel);
    if (segment == nullptr)
    {
        unmap();
        return;
    }

    // decided by the decrement itself, so two nodes leaving at once cannot both miss being last
    const auto last = shmDecrementToZero (segment->header.attachCount) == 1u;
    if (last)
        shmStore (segment->header.closed, 1u);
    unmap();

    if (last)
        unlinkIfStillOurs();
}

void QvSharedMemorySegment::unmap() noexcept
{
    if (mapping != nullptr)
        munmap (mapping, mappedLength);

    if (descriptor >= 0)
        close (descriptor);

    mapping = nullptr;
    mappedLength = 0;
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
    const auto probeName = getSegmentName();
    if (! isAllowedName (probeName))
        return false;

    const auto fd = shm_open (probeName.toRawUTF8(), O_RDWR, 0);
    if (fd < 0)
        return false;

    close (fd);
    return true;
}
} // namespace juce
