/*
 * Attaches a hub to a named POSIX shared-memory segment of node slots, creates it or takes it
 * over, and exchanges measurement requests and results with the nodes in it. openSegment and
 * validateExistingSegment map the object through mapDescriptor, which counts the attachment;
 * detachLocked undoes it. The destructor, resetSegment and abandonSegment mark the segment closed
 * and unlink it only while the same device and inode is still under the name. tableLock guards the
 * mapping and the per-slot maps boundNodes, requests and results: claimRequestEntry fills them,
 * releaseNodeRequest empties them, and serveBinding, which only tries locks, copies a request into
 * the slot's entry and reads back the result. Accessors see the segment through header, which is
 * null while nothing is mapped, and return defaults then.
 */
#include "QvSharedMemoryReader.h"

#include "shm_format/ShmSlotOps.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace juce
{
namespace
{
    // Owner-only: any process of this user may attach, nobody else may read or write it.
    constexpr mode_t segmentMode = 0600;

    // Accepts an existing object only if it is a regular object owned by this effective user and
    // already at least the full segment size, so the first touch of the mapping does not run past
    // its end.
    bool isUsableObject (int descriptor)
    {
        struct stat info
        {
        };
        if (fstat (descriptor, &info) != 0)
            return false;

        return S_ISREG (info.st_mode) && info.st_uid == geteuid() && info.st_size >= ShmFormat::totalSize;
    }

    // Unlike isUsableObject, a short object still counts as ours; tooSmall reports it so
    // openDescriptor can unlink and recreate it. tooSmall is written only when this returns true.
    bool isOwnedByUs (int descriptor, bool& tooSmall)
    {
        struct stat info
        {
        };
        if (fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_uid != geteuid())
            return false;

        tooSmall = info.st_size < ShmFormat::totalSize;
        return true;
    }

    // O_EXCL lets only one of several racing processes create the object; the others get EEXIST
    // and open the existing one. A failed chmod or resize removes the half-made object so no one
    // maps a short one.
    int createExclusive (const char* name)
    {
        const auto descriptor = shm_open (name, O_RDWR | O_CREAT | O_EXCL, segmentMode);
        if (descriptor < 0)
            return -1;

        // the umask must not widen or narrow what the segment allows
        if (fchmod (descriptor, segmentMode) != 0 || ftruncate (descriptor, ShmFormat::totalSize) != 0)
        {
            close (descriptor);
            shm_unlink (name);
            return -1;
        }

        return descriptor;
    }

    // Requester goes in the low half and stamp in the high half, matching their places at +0 and
    // +4 of the entry on a little-endian host.
    constexpr uint64_t pack (uint32 requester, uint32 stamp) noexcept
    {
        return (uint64_t) requester | ((uint64_t) stamp << 32);
    }

    // requester (+0) and stamp (+4) of an entry form one 8-byte aligned word, so a takeover can
    // claim both at once from exactly the values it judged stale
    static_assert ((ShmFormat::headerSize + offsetof (Shm_NodeSlot, requests)) % 8 == 0);
    static_assert (ShmFormat::slotSize % 8 == 0 && sizeof (Shm_RequestEntry) % 8 == 0);

    // Replaces requester and stamp together only if neither changed since they were read. If
    // another hub took the entry, or its owner refreshed the stamp in between, the exchange fails
    // and this returns false.
    bool takeOverEntry (Shm_RequestEntry& entry,
                        uint32 seenRequester,
                        uint32 seenStamp,
                        uint32 hub,
                        uint32 now)
    {
        auto* word = reinterpret_cast<uint64_t*> (&entry.requester);
        auto expected = pack (seenRequester, seenStamp);
        return __atomic_compare_exchange_n (word,
                                            &expected,
                                            pack (hub, now),
                                            false,
                                            __ATOMIC_ACQ_REL,
                                            __ATOMIC_ACQUIRE);
    }

    // Spin-wait hint: the x86 pause instruction, a thread yield elsewhere.
    void pause() noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }
} // namespace

//==============================================================================
QvSharedMemoryReader::QvSharedMemoryReader (ShmSecondsClock secondsClock)
    : clock (secondsClock ? std::move (secondsClock) : systemShmSecondsClock())
{
}

QvSharedMemoryReader::~QvSharedMemoryReader()
{
    std::unique_lock tables (tableLock);

    // The last process to leave removes the segment, so a later hub finds nothing to clean up.
    // Nodes still attached keep it: the heartbeat 0 tells the last of them that no hub beats here
    // any more (another hub still attached writes it again within a second), and a hub that
    // starts meanwhile takes the segment over as it is.
    auto* segment = header.load();
    // After a fault the guarded pages no longer belong to the object, so sound is false and
    // nothing is written.
    const auto sound = segment != nullptr && ! mappingGuard.hasFaulted();
    // Read before detachLocked decrements it: 1 means this hub is the only attachment left.
    const auto last = sound && shmLoad (segment->header.attachCount) == 1u;

    if (last)
        shmStore (segment->header.closed, 1u);
    else if (sound)
        shmStore (segment->header.hubHeartbeat, 0u);

    detachLocked();

    // unlinkIfStillNamed compares against the device and inode recorded by mapDescriptor, which
    // detachLocked leaves in place.
    if (last && nameIsAllowed())
        unlinkIfStillNamed();
}

void QvSharedMemoryReader::setSegmentName (const String& name)
{
    // Adds the leading slash POSIX shared-memory names expect: "hub" becomes "/hub", and "/hub"
    // stays as it is.
    segmentName = name.startsWithChar ('/') ? name : "/" + name;
}

String QvSharedMemoryReader::getSegmentName() const { return segmentName; }

bool QvSharedMemoryReader::nameIsAllowed() const
{
    // Opening, validation, reset and the unlinks on leaving all check this first, so no object
    // outside the required prefix is touched.
    return segmentName.startsWith (ShmFormat::requiredNamePrefix);
}

//==============================================================================
void QvSharedMemoryReader::detachLocked()
{
    // Cleared before the pages go away; every caller holds tableLock exclusively, so no
    // shared-lock reader is inside meanwhile.
    header.store (nullptr, std::memory_order_release);

    if (mappedAddress != nullptr)
    {
        // zero pages after a fault: the count lives in the object that is gone
        if (! mappingGuard.hasFaulted())
            shmDecrementToZero (static_cast<Shm_Segment*> (mappedAddress)->header.attachCount);

        mappingGuard.release();
        munmap (mappedAddress, mappedLength);
        mappedAddress = nullptr;
    }

    if (descriptor >= 0)
        close (descriptor);

    descriptor = -1;
    mappedLength = 0;
}

// On failure the descriptor is closed here, so callers must not close it again; on success the
// reader owns it until detachLocked.
bool QvSharedMemoryReader::mapDescriptor (int newDescriptor)
{
    auto* address =
        mmap (nullptr, ShmFormat::totalSize, PROT_READ | PROT_WRITE, MAP_SHARED, newDescriptor, 0);

    if (address == MAP_FAILED || address == nullptr)
    {
        close (newDescriptor);
        return false;
    }

    struct stat info
    {
    };
    // Device and inode let unlinkIfStillNamed tell whether the name still leads to this object.
    if (fstat (newDescriptor, &info) == 0)
    {
        mappedDevice = info.st_dev;
        mappedInode = info.st_ino;
    }

    // guarded before the first touch: the object may shrink at any time
    mappingGuard.guard (address, ShmFormat::totalSize);

    auto* segment = static_cast<Shm_Segment*> (address);
    // Counted only once the mapping exists, matching the single decrement in detachLocked.
    shmFetchAdd (segment->header.attachCount, 1u);

    descriptor = newDescriptor;
    mappedAddress = address;
    mappedLength = ShmFormat::totalSize;
    header.store (segment, std::memory_order_release);
    return true;
}

// Reopening by name and comparing device and inode means a segment another hub has meanwhile
// created under the same name is kept; only the object this reader mapped is unlinked.
void QvSharedMemoryReader::unlinkIfStillNamed() const
{
    const auto name = segmentName.toRawUTF8();
    const auto fd = shm_open (name, O_RDONLY, 0);
    if (fd < 0)
        return;

    struct stat info
    {
    };
    const auto same = fstat (fd, &info) == 0 && info.st_dev == mappedDevice && info.st_ino == mappedInode;
    close (fd);

    if (same)
        shm_unlink (name);
}

bool QvSharedMemoryReader::isLiveForeignLayout (const Shm_Segment& segment) const
{
    // Another build's hub keeps its segment while it beats: only a hub removes a live segment,
    // and only one that cannot be a live hub's (anything but our magic, or a dead heartbeat).
    char magic[4];
    shmCopyIn (magic, segment.header.magic, sizeof (magic));

    return std::memcmp (magic, ShmFormat::magic, sizeof (magic)) == 0
           && shmLoad (segment.header.version) != ShmFormat::layoutVersion
           && ! ShmSeconds::isBehindBy (clock(),
                                        shmLoad (segment.header.hubHeartbeat),
                                        ShmFormat::hubHeartbeatDeadSeconds);
}

// Returns an open descriptor or -1. The descriptor is a fresh object, an existing full-size one
// owned by this user, or, with allowRecreate, a fresh object replacing a short one.
int QvSharedMemoryReader::openDescriptor (bool allowRecreate)
{
    const auto name = segmentName.toRawUTF8();

    if (const auto created = createExclusive (name); created >= 0)
        return created;

    // Any failure other than the name already existing ends the attempt without trying the
    // existing object.
    if (errno != EEXIST)
        return -1;

    const auto existing = shm_open (name, O_RDWR, 0);
    if (existing < 0)
        return -1;

    // An object another user planted under our name is never used. Without fstat the size is
    // unknown, and mapping a short object would fault on first touch, so that refuses too.
    bool tooSmall = false;
    if (! isOwnedByUs (existing, tooSmall))
    {
        close (existing);
        return -1;
    }

    if (! tooSmall)
        return existing;

    // A short object is unlinked even without allowRecreate, so the next creator starts from a
    // full-sized one.
    close (existing);
    shm_unlink (name);
    return allowRecreate ? createExclusive (name) : -1;
}

// Polls initState until another process's initialiser marks it ready or initialisationWaitMs
// passes. The first 64 rounds spin with pause, and later rounds sleep 200 µs each.
bool QvSharedMemoryReader::waitUntilReady (Shm_Segment& segment) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (initialisationWaitMs);

    for (int spins = 0;; ++spins)
    {
        if (shmLoad (segment.header.initState) == ShmFormat::initStateReady)
            return true;

        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        if (spins < 64)
            pause();
        else
            std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
}

// Returns true at once when already attached unless forceReopen is set; otherwise it drops any
// mapping and tries at most twice. Two failed attempts, or a live foreign layout, leave the reader
// unattached and return false.
bool QvSharedMemoryReader::openSegment (bool forceReopen)
{
    std::unique_lock tables (tableLock);

    if (header.load() != nullptr && ! forceReopen)
        return true;

    if (mappedAddress != nullptr)
        detachLocked();

    if (! nameIsAllowed())
        return false;

    // A segment whose initialiser never finishes is given up once and created afresh.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // Recreation is allowed here, so a short object under the name is replaced.
        const auto newDescriptor = openDescriptor (true);
        if (newDescriptor < 0 || ! mapDescriptor (newDescriptor))
            return false;

        auto& segment = *header.load();
        auto state = ShmFormat::initStateNew;

        if (shmLoad (segment.header.initState) == ShmFormat::initStateReady)
        {
        }
        else if (shmCompareExchange (segment.header.initState, state, ShmFormat::initStateInitialising))
        {
            // Only the process that moved initState from initStateNew to initStateInitialising
            // lays out the segment, and it stores ready only after the layout is written.
            ShmSlotOps::initialiseLayout (segment, clock());
            shmStore (segment.header.initState, ShmFormat::initStateReady);
        }
        else if (! waitUntilReady (segment))
        {
            // Closed is set first, which checkSegment reports as lost. The stuck segment is then
            // unlinked, and the second attempt creates a new one.
            shmStore (segment.header.closed, 1u);
            detachLocked();
            unlinkIfStillNamed();
            continue;
        }

        if (! ShmSlotOps::isValidLayout (segment.header))
        {
            // a live hub of another build keeps its segment; we stay without one meanwhile
            if (isLiveForeignLayout (segment))
            {
                detachLocked();
                return false;
            }

            // anything else under our name that is not a sound segment is replaced
            detachLocked();
            unlinkIfStillNamed();
            continue;
        }

        // A hub that just opened is alive. Without this a new segment carries heartbeat 0 until
        // the registry's first tick, and a second hub starting in that second would reset it.
        shmStore (segment.header.closed, 0u);
        shmStore (segment.header.hubHeartbeat, clock());
        return true;
    }

    return false;
}

// Maps an existing segment only to judge it. The mapping stays only when the layout is valid and
// the hub heartbeat is 0 or still fresh. A valid segment whose nonzero beat is behind by the dead
// threshold was left by a hub that vanished without writing 0, and it is removed.
void QvSharedMemoryReader::validateExistingSegment()
{
    std::unique_lock tables (tableLock);

    if (mappedAddress != nullptr)
        detachLocked();

    if (! nameIsAllowed())
        return;

    const auto name = segmentName.toRawUTF8();
    const auto existing = shm_open (name, O_RDWR, 0);
    if (existing < 0)
        return;

    if (! isUsableObject (existing))
    {
        close (existing);
        return;
    }

    if (! mapDescriptor (existing))
        return;

    auto& segment = *header.load();

    if (ShmSlotOps::isValidLayout (segment.header))
    {
        // heartbeat 0: the last hub left it to its nodes, and this one takes it over
        const auto beat = shmLoad (segment.header.hubHeartbeat);
        if (beat != 0 && ShmSeconds::isBehindBy (clock(), beat, ShmFormat::hubHeartbeatDeadSeconds))
        {
            shmStore (segment.header.closed, 1u);
            detachLocked();
            unlinkIfStillNamed();
        }
        return;
    }

    // Another version's layout is removed so a matching hub can create ours, unless its hub still
    // beats; a segment that is still being initialised (or was never finished) is left for the
    // open to judge.
    const auto finished = shmLoad (segment.header.initState) == ShmFormat::initStateReady;
    // finished, otherVersion and live are read before detachLocked, since the segment can't be
    // read after it.
    const auto otherVersion = shmLoad (segment.header.version) != ShmFormat::layoutVersion;
    const auto live = isLiveForeignLayout (segment);
    detachLocked();

    if (finished && otherVersion && ! live)
        unlinkIfStillNamed();
}

// With nothing mapped there is no inode to compare, so the name itself is unlinked; with a
// mapping, only the object still under the name is.
void QvSharedMemoryReader::resetSegment()
{
    std::unique_lock tables (tableLock);

    auto* segment = header.load();
    if (segment != nullptr)
        shmStore (segment->header.closed, 1u);

    detachLocked();

    if (! nameIsAllowed())
        return;

    // another hub may have put a new segment under the name meanwhile: that one stays
    if (segment != nullptr)
        unlinkIfStillNamed();
    else
        shm_unlink (segmentName.toRawUTF8());
}

// sound needs all of: attached, no fault, the object still full size, a valid layout, closed still
// 0, and the name still leading to the same device and inode. notAttached is returned only when
// header is null.
QvSharedMemoryReader::SegmentCheck QvSharedMemoryReader::checkSegment() const
{
    std::shared_lock tables (tableLock);

    const auto* segment = header.load();
    if (segment == nullptr)
        return SegmentCheck::notAttached;

    struct stat own
    {
    };
    if (mappingGuard.hasFaulted() || fstat (descriptor, &own) != 0 || own.st_size < ShmFormat::totalSize
        || ! ShmSlotOps::isValidLayout (segment->header) || shmLoad (segment->header.closed) != 0)
        return SegmentCheck::lost;

    const auto named = shm_open (segmentName.toRawUTF8(), O_RDONLY, 0);
    if (named < 0)
        return SegmentCheck::lost;

    struct stat underName
    {
    };
    const auto same =
        fstat (named, &underName) == 0 && underName.st_dev == own.st_dev && underName.st_ino == own.st_ino;
    close (named);

    return same ? SegmentCheck::sound : SegmentCheck::lost;
}

void QvSharedMemoryReader::abandonSegment()
{
    // Unlike the destructor, marks the segment closed and unlinks it however many others are
    // attached.
    std::unique_lock tables (tableLock);

    if (auto* segment = header.load(); segment != nullptr && ! mappingGuard.hasFaulted())
        shmStore (segment->header.closed, 1u);

    const auto wasMapped = mappedAddress != nullptr;
    detachLocked();

    if (wasMapped && nameIsAllowed())
        unlinkIfStillNamed();
}

//==============================================================================
QvSharedMemoryReader::InstanceIdChoice QvSharedMemoryReader::chooseInstanceId (uint32 savedId)
{
    std::shared_lock tables (tableLock);
    // Keeps a saved id unless a slot already uses it. In that case it generates a new id that
    // avoids the saved one, and replacedId reports the old one. Id 0 always gets a fresh id. The
    // result becomes hubInstanceId, which request entries are claimed with.
    InstanceIdChoice choice;

    if (savedId != 0)
    {
        const auto* segment = header.load();

        if (segment != nullptr && ShmSlotOps::isNodeIdTaken (*segment, savedId))
        {
            choice.replacedId = savedId;
            choice.replaced = true;
            choice.id = generateInstanceIdLocked (savedId);
        }
        else
        {
            choice.id = savedId;
        }
    }
    else
    {
        choice.id = generateInstanceIdLocked (0);
    }

    hubInstanceId = choice.id;
    return choice;
}

uint32 QvSharedMemoryReader::generateInstanceId (uint32 excludedId) const
{
    std::shared_lock tables (tableLock);
    return generateInstanceIdLocked (excludedId);
}

uint32 QvSharedMemoryReader::generateInstanceIdLocked (uint32 excludedId) const
{
    return ShmSlotOps::generateNodeId (header.load(), excludedId);
}

//==============================================================================
void QvSharedMemoryReader::writeHubHeartbeat()
{
    // A shared lock is enough: the store touches the segment, not the tables.
    std::shared_lock tables (tableLock);

    if (auto* segment = header.load())
        shmStore (segment->header.hubHeartbeat, clock());
}

// Fills live from index 0 and returns how many entries are valid; the rest of the array is left as
// it was. A slot in use whose heartbeat is behind by the dead threshold is cleared instead of
// listed, so a vanished node drops out at the next scan.
int QvSharedMemoryReader::scanSlots (std::array<LiveSlot, ShmFormat::slotCount>& live)
{
    std::shared_lock tables (tableLock);

    auto* segment = header.load();
    if (segment == nullptr)
        return 0;

    const auto now = clock();
    int count = 0;

    for (int i = 0; i < ShmFormat::slotCount; ++i)
    {
        auto& slot = segment->slots[i];
        if (! ShmSlotOps::isInUse (slot))
            continue;

        if (ShmSeconds::isBehindBy (now, shmLoad (slot.heartbeat), ShmFormat::nodeHeartbeatDeadSeconds))
        {
            ShmSlotOps::clearStaleSlot (slot);
            continue;
        }

        auto& entry = live[(size_t) count++];
        entry.slotIndex = i;
        entry.nodeId = shmLoad (slot.nodeId);
        entry.colour = shmLoad (slot.colour);
        // Only bit 0 is kept, so stereo is always 0 or 1.
        entry.stereo = (uint8) (shmLoad (slot.stereo) & 1u);
        ShmSlotOps::readLabelBytes (slot, entry.label);
    }

    return count;
}

int QvSharedMemoryReader::findNodeSlot (uint32& nodeId) const
{
    std::shared_lock tables (tableLock);
    const auto* segment = header.load();
    return segment != nullptr ? ShmSlotOps::findNodeSlot (*segment, nodeId) : -1;
}

String QvSharedMemoryReader::getSlotLabel (int slot) const
{
    std::shared_lock tables (tableLock);
    const auto* segment = header.load();
    return segment != nullptr && isSlotIndex (slot) ? ShmSlotOps::readLabel (segment->slots[slot]) : String();
}

void QvSharedMemoryReader::setSlotLabel (int slot, const String& label)
{
    std::shared_lock tables (tableLock);
    if (auto* segment = header.load(); segment != nullptr && isSlotIndex (slot))
        ShmSlotOps::writeLabel (segment->slots[slot], label);
}

uint32 QvSharedMemoryReader::getSlotColour (int slot) const
{
    std::shared_lock tables (tableLock);
    const auto* segment = header.load();
    return segment != nullptr && isSlotIndex (slot) ? shmLoad (segment->slots[slot].colour)
                                                    : ShmFormat::defaultColour;
}

uint8 QvSharedMemoryReader::getSlotStereo (int slot) const
{
    std::shared_lock tables (tableLock);
    const auto* segment = header.load();
    // bit 0, as the scan reads it: the rest of the byte is whatever the node left there
    return segment != nullptr && isSlotIndex (slot) ? (uint8) (shmLoad (segment->slots[slot].stereo) & 1u)
                                                    : (uint8) 0;
}

void QvSharedMemoryReader::setSlotColour (int slot, uint32 colour)
{
    std::shared_lock tables (tableLock);
    if (auto* segment = header.load(); segment != nullptr && isSlotIndex (slot))
        shmStore (segment->slots[slot].colour, colour);
}

//==============================================================================
int QvSharedMemoryReader::claimRequestEntry (int& nodeId)
{
    // Takes one of the node's request entries in three passes. It first looks for an entry already
    // holding this hub's id, then claims a free one by exchanging 0 for the id. Failing that, it
    // takes over one whose stamp is more than requestLiveSeconds + 1 behind. It returns -1 when
    // there is no segment, the id is 0, the node is not found, the hub has no id, or every entry
    // is busy.
    std::unique_lock tables (tableLock);

    auto* segment = header.load();
    if (segment == nullptr || nodeId == 0)
        return -1;

    auto id = (uint32) nodeId;
    // id goes to ShmSlotOps::findNodeSlot by reference, and whatever it holds afterwards is handed
    // back through nodeId.
    const auto slotIndex = ShmSlotOps::findNodeSlot (*segment, id);
    if (slotIndex < 0)
        return -1;

    const auto hub = hubInstanceId.load();
    if (hub == 0)
        return -1;

    const auto now = clock();
    auto& slot = segment->slots[slotIndex];
    int entryIndex = -1;

    for (int j = 0; j < ShmFormat::requestEntryCount && entryIndex < 0; ++j)
        if (shmLoad (slot.requests[j].requester) == hub)
            entryIndex = j;

    for (int j = 0; j < ShmFormat::requestEntryCount && entryIndex < 0; ++j)
    {
        uint32 expected = 0;
        if (shmCompareExchange (slot.requests[j].requester, expected, hub))
        {
            // A newly taken entry starts with empty request data, so none of the previous holder's
            // request remains in it.
            ShmSlotOps::writeRequestData (slot.requests[j], Shm_RequestData {});
            entryIndex = j;
        }
    }

    for (int j = 0; j < ShmFormat::requestEntryCount && entryIndex < 0; ++j)
    {
        auto& entry = slot.requests[j];
        const auto requester = shmLoad (entry.requester);
        const auto stamp = shmLoad (entry.stamp);

        // The +1 gives a second of slack past the live window, so an entry whose owner refreshes
        // it just in time is not taken.
        if (ShmSeconds::isBehindBy (now, stamp, ShmFormat::requestLiveSeconds + 1)
            && takeOverEntry (entry, requester, stamp, hub, now))
        {
            ShmSlotOps::writeRequestData (entry, Shm_RequestData {});
            entryIndex = j;
        }
    }

    if (entryIndex < 0)
        return -1;

    // The fresh stamp keeps other hubs' takeover pass off this entry.
    shmStore (slot.requests[entryIndex].stamp, now);

    // Any earlier binding for this slot is replaced, and the cached result starts empty.
    boundNodes[slotIndex] = id;
    auto record = std::make_unique<RequestRecord>();
    record->entryIndex = entryIndex;
    requests[slotIndex] = std::move (record);
    results[slotIndex] = Shm_ResultData {};

    nodeId = (int) id;
    return slotIndex;
}

int QvSharedMemoryReader::findBoundSlot (uint32 nodeId) const
{
    std::shared_lock tables (tableLock);

    for (const auto& [slot, id] : boundNodes)
        if (id == nodeId)
            return slot;

    return -1;
}

void QvSharedMemoryReader::releaseNodeRequest (uint32 nodeId)
{
    if (nodeId == 0)
        return;

    std::unique_lock tables (tableLock);

    int slotIndex = -1;
    for (const auto& [slot, id] : boundNodes)
        if (id == nodeId)
            slotIndex = slot;

    if (slotIndex < 0)
        return;

    auto* segment = header.load();
    const auto record = requests.find (slotIndex);

    if (segment != nullptr && isSlotIndex (slotIndex) && record != requests.end()
        && record->second->entryIndex >= 0 && record->second->entryIndex < ShmFormat::requestEntryCount)
    {
        auto& entry = segment->slots[slotIndex].requests[record->second->entryIndex];
        auto owner = hubInstanceId.load();

        // an entry another hub has taken over is that hub's to free
        if (owner != 0 && shmLoad (entry.requester) == owner)
        {
            // Data and stamp are cleared before the requester returns to 0, so a hub that then
            // claims the free entry finds it empty. The exchange leaves the requester alone if it
            // changed after the check above. The local binding is dropped either way.
            ShmSlotOps::writeRequestData (entry, Shm_RequestData {});
            shmStore (entry.stamp, 0u);
            shmCompareExchange (entry.requester, owner, 0u);
        }
    }

    boundNodes.erase (slotIndex);
    requests.erase (slotIndex);
    results.erase (slotIndex);
}

void QvSharedMemoryReader::setRequest (int slot, const Request& request)
{
    std::shared_lock tables (tableLock);

    // The shared table lock is enough because the maps are not changed; only the record's own lock
    // guards the request.
    if (const auto found = requests.find (slot); found != requests.end())
    {
        const std::lock_guard guard (found->second->lock);
        found->second->request = request;
    }
}

bool QvSharedMemoryReader::tryGetRequest (int slot, Request& out)
{
    std::shared_lock tables (tableLock);

    const auto found = requests.find (slot);
    if (found == requests.end())
        return false;

    // Never blocks on the record lock: returns false while a writer holds it.
    std::unique_lock guard (found->second->lock, std::try_to_lock);
    if (! guard.owns_lock())
        return false;

    out = found->second->request;
    return true;
}

bool QvSharedMemoryReader::readResult (int slot, uint16 meterTypeBit, Shm_ResultData& out)
{
    std::shared_lock tables (tableLock);
    return readResultLocked (slot, meterTypeBit, out);
}

// Caller holds tableLock. Rejects unknown meter bits (block index below 0), slots not in use, and
// any result readResult does not report as accepted.
bool QvSharedMemoryReader::readResultLocked (int slot, uint16 meterTypeBit, Shm_ResultData& out)
{
    const auto* segment = header.load();
    const auto block = ShmFormat::blockIndexForBit (meterTypeBit);

    if (segment == nullptr || ! isSlotIndex (slot) || block < 0
        || ! ShmSlotOps::isInUse (segment->slots[slot]))
        return false;

    return ShmSlotOps::readResult (segment->slots[slot].results[block], meterTypeBit, out)
           == ShmSlotOps::ReadOutcome::accepted;
}

//==============================================================================
namespace
{
    // The entry must still be ours; one that a re-claiming node zeroed is taken back, one that
    // another hub holds is left alone.
    bool ownEntry (Shm_RequestEntry& entry, uint32 hub)
    {
        auto requester = shmLoad (entry.requester);
        if (hub == 0)
            return false;

        // When the requester is 0, the exchange puts the hub back only if it is still 0; a node or
        // hub writing in between makes it fail.
        return requester == hub || (requester == 0 && shmCompareExchange (entry.requester, requester, hub));
    }
} // namespace

void QvSharedMemoryReader::writeRequestEntry (Shm_Segment* base, int slot, int entry, const Request& request)
{
    if (base == nullptr || ! isSlotIndex (slot) || entry < 0 || entry >= ShmFormat::requestEntryCount)
        return;

    auto& target = base->slots[slot].requests[entry];
    if (! ownEntry (target, hubInstanceId.load()))
        return;

    ShmSlotOps::writeRequestData (target, request);
    // Stamped after the data is written, which keeps the entry from looking stale to other hubs'
    // takeover pass.
    shmStore (target.stamp, clock());
}

void QvSharedMemoryReader::refreshRequestStamp (Shm_Segment* base, int slot, int entry)
{
    if (base == nullptr || ! isSlotIndex (slot) || entry < 0 || entry >= ShmFormat::requestEntryCount)
        return;

    auto& target = base->slots[slot].requests[entry];
    if (ownEntry (target, hubInstanceId.load()))
        shmStore (target.stamp, clock());
}

// Returns the first nonzero tag across the slot's result blocks, or 0 when every tag is 0;
// serveBinding uses 0 to skip reading for an idle request.
uint32 QvSharedMemoryReader::firstResultTag (const Shm_Segment* base, int slot) const
{
    if (base == nullptr || ! isSlotIndex (slot))
        return 0;

    for (const auto& block : base->slots[slot].results)
        if (const auto tag = shmLoad (block.tag); tag != 0)
            return tag;

    return 0;
}

QvSharedMemoryReader::ServeResult
    QvSharedMemoryReader::serveBinding (int slot, uint16 meterTypeBit, Shm_ResultData& record)
{
    // Only try-locks are used, on both the table and the record, so the caller never waits.
    // skipped means the table lock was busy. noRecord covers a missing binding, a node id that no
    // longer matches the slot, a busy record, an idle request with no result tags, and a result
    // that was not accepted.
    std::shared_lock tables (tableLock, std::try_to_lock);
    if (! tables.owns_lock())
        return ServeResult::skipped;

    const auto bound = boundNodes.find (slot);
    const auto request = requests.find (slot);
    const auto result = results.find (slot);

    if (! isSlotIndex (slot) || bound == boundNodes.end() || request == requests.end()
        || result == results.end())
        return ServeResult::noRecord;

    auto* segment = header.load();

    // A bound id of 0 skips this check; otherwise a slot that another node now occupies is not
    // served.
    if (bound->second != 0 && (segment == nullptr || shmLoad (segment->slots[slot].nodeId) != bound->second))
        return ServeResult::noRecord;

    Request copy;
    {
        std::unique_lock guard (request->second->lock, std::try_to_lock);
        if (! guard.owns_lock())
            return ServeResult::noRecord;

        copy = request->second->request;
    }

    const auto entry = request->second->entryIndex;

    // A nonzero requestWord is written into the entry; a zero one only keeps the entry's stamp
    // fresh.
    if (copy.requestWord != 0)
    {
        writeRequestEntry (segment, slot, entry, copy);
    }
    else
    {
        refreshRequestStamp (segment, slot, entry);
        if (firstResultTag (segment, slot) == 0)
            return ServeResult::noRecord;
    }

    // Reads into the cached result held in results, then hands out a copy.
    if (! readResultLocked (slot, meterTypeBit, result->second))
        return ServeResult::noRecord;

    record = result->second;
    return ServeResult::newRecord;
}

//==============================================================================
bool QvSharedMemoryReader::hasBinding (int slot) const
{
    std::shared_lock tables (tableLock);
    return boundNodes.count (slot) != 0 && requests.count (slot) != 0 && results.count (slot) != 0;
}

int QvSharedMemoryReader::getEntryIndex (int slot) const
{
    std::shared_lock tables (tableLock);
    const auto found = requests.find (slot);
    return found != requests.end() ? found->second->entryIndex : -1;
}
} // namespace juce
