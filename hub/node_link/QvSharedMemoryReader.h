#pragma once

#include "platform/SharedMappingGuard.h"
#include "shm_format/ShmLayout.h"
#include "shm_format/ShmSeconds.h"

#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <array>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace juce
{
/** The hub's accessor of the node segment: the mapping, the hub's request entries in node slots,
    and the last result read per slot.

    Threads and locks:
    - The registry's `segmentLock` (owned here, see getSegmentLock) is held exclusively by whoever
      opens, validates or resets, and shared by the scan and the label and colour operations.
      No function here takes it; callers do.
    - The table lock (this class's own shared mutex) guards the three tables and the mapping's
      lifetime. Open, validation, reset, destruction, claims and releases hold it exclusively;
      every other operation that touches the segment holds it shared for its duration. The reader
      thread only ever tries it (serveBinding), so it never waits and never reads a mapping that
      is being replaced.
    - Lock order: segmentLock, then the table lock, then a request record's mutex.

    Nothing read from the segment is trusted: slot and entry indices are range-checked, labels
    bounded, and a read that the node tears eight times leaves the previous result in place. Any
    process of the user may also remove, replace, shrink or overwrite the segment: the mapping is
    guarded against the fault a shrunk object raises (SharedMappingGuard), and checkSegment tells
    the registry when its name no longer names a sound mapping, so that it opens a new one.
*/
class QvSharedMemoryReader
{
public:
    using Request = Shm_RequestData;

    /** One in-use slot as the scan found it; `label` is NUL-terminated valid UTF-8. */
    struct LiveSlot
    {
        int slotIndex = -1;
        uint32 nodeId = 0;
        uint32 colour = ShmFormat::defaultColour;
        uint8 stereo = 0;
        char label[ShmFormat::labelSize] = {};
    };

    struct InstanceIdChoice
    {
        uint32 id = 0;
        uint32 replacedId = 0;
        bool replaced = false;
    };

    enum class ServeResult
    {
        skipped, // the tables were busy; try again next pass
        noRecord, // served, nothing new to hand on
        newRecord // `record` holds a result just read
    };

    explicit QvSharedMemoryReader (ShmSecondsClock clock = systemShmSecondsClock());
    virtual ~QvSharedMemoryReader();

    //==============================================================================
    // Mapping. Callers hold segmentLock exclusively.

    /** A name without a leading '/' gets one. Names outside "/com.quorvane." are kept but never
        opened. */
    void setSegmentName (const String& name);
    String getSegmentName() const;

    /** The check of an existing segment when the registry starts: a valid one whose hub heartbeat
        is 3 s or more old (a hub that died) is reset, one with heartbeat 0 (its last hub left it to
        its nodes) kept; an invalid one is dropped, and its name removed when its layout version
        differs and no hub of that version still beats in it. An open must follow. */
    void validateExistingSegment();

    /** Creates or opens, maps, and runs the initialisation handshake. Returns whether attached. */
    bool openSegment (bool forceReopen);

    /** Marks the segment closed, detaches and removes its name when the name still names it
        (with nothing mapped, removes the name). */
    void resetSegment();

    enum class SegmentCheck
    {
        sound,
        notAttached,
        lost // removed, replaced under the name, shrunk, its layout overwritten, or marked closed
    };

    /** Whether the mapping is still the segment under the name, whole and valid (a few system
        calls; the registry asks once a tick). */
    SegmentCheck checkSegment() const;

    /** Lets a lost segment go: marks it closed where it can still be written, so that its nodes
        leave it, detaches, and removes the name when it still names that object. An open follows. */
    void abandonSegment();

    bool isAttached() const noexcept { return header.load (std::memory_order_acquire) != nullptr; }

    /** How long an open waits for another hub to finish initialising before it declares that
        segment dead and creates a new one. */
    void setInitialisationWaitMs (int milliseconds) noexcept { initialisationWaitMs = milliseconds; }

    std::shared_mutex& getSegmentLock() noexcept { return segmentLock; }

    /** The table lock. Held shared it keeps the mapping and the tables in place, as the reader
        thread does while it serves a binding. */
    std::shared_mutex& getTableLock() const noexcept { return tableLock; }

    //==============================================================================
    // Identity.

    /** Keeps `savedId` unless an in-use slot already holds it as its node id; the chosen id
        becomes this reader's hub instance id. */
    InstanceIdChoice chooseInstanceId (uint32 savedId);

    /** A random non-zero id, never `excludedId`, and not the node id of an in-use slot. */
    uint32 generateInstanceId (uint32 excludedId) const;

    uint32 getHubInstanceId() const noexcept { return hubInstanceId.load(); }
    void setHubInstanceId (uint32 id) noexcept { hubInstanceId = id; }

    //==============================================================================
    // Segment content for the registry's scan and setters (message thread, segmentLock shared).

    void writeHubHeartbeat();

    /** Lists in-use slots in slot order and clears those whose heartbeat is 10 s or more behind. */
    int scanSlots (std::array<LiveSlot, ShmFormat::slotCount>& live);

    /** Slot of a node by id, then by alternate id (`nodeId` then becomes the slot's node id). */
    int findNodeSlot (uint32& nodeId) const;

    String getSlotLabel (int slot) const;
    void setSlotLabel (int slot, const String& label);
    uint32 getSlotColour (int slot) const;
    void setSlotColour (int slot, uint32 colour);
    /** Bit 0 of the slot's stereo byte, as the scan reads it: 1 for a stereo node, 0 for a mono
        one and for no slot. */
    uint8 getSlotStereo (int slot) const;

    //==============================================================================
    // Requests (message thread).

    /** Claims or reuses this hub's request entry in the node's slot. `nodeId` receives the slot's
        node id when the node was found by its alternate id. Returns the slot or -1. */
    int claimRequestEntry (int& nodeId);

    /** The slot this hub claimed for `nodeId` (as the claim found it), or -1. */
    int findBoundSlot (uint32 nodeId) const;

    /** Frees this hub's entry in the slot bound to `nodeId` and forgets that slot. */
    void releaseNodeRequest (uint32 nodeId);

    /** Stores what the reader thread writes into the slot's entry on its next pass. */
    void setRequest (int slot, const Request& request);
    bool tryGetRequest (int slot, Request& out);

    /** Reads the slot's result block for one meter type; `out` is untouched on failure. */
    bool readResult (int slot, uint16 meterTypeBit, Shm_ResultData& out);

    //==============================================================================
    // Reader thread.

    /** One binding's share of a reader-thread pass: keeps the hub's entry alive (or rewrites it)
        while the bound node still owns the slot, and reads its result. Never waits. */
    ServeResult serveBinding (int slot, uint16 meterTypeBit, Shm_ResultData& record);

    //==============================================================================
    // Test and tooling access. The pointer is valid while the caller holds a lock that excludes
    // open and reset.
    Shm_Segment* getSegment() const noexcept { return header.load (std::memory_order_acquire); }
    bool hasBinding (int slot) const;
    int getEntryIndex (int slot) const;

private:
    struct RequestRecord
    {
        Request request {};
        int entryIndex = 0;
        std::mutex lock;
    };

    static bool isSlotIndex (int slot) noexcept { return slot >= 0 && slot < ShmFormat::slotCount; }
    bool nameIsAllowed() const;

    int openDescriptor (bool allowRecreate);
    bool mapDescriptor (int descriptor);
    void detachLocked();
    /** Removes the name when it still names the object that was mapped last. */
    void unlinkIfStillNamed() const;
    bool isLiveForeignLayout (const Shm_Segment& segment) const;
    bool waitUntilReady (Shm_Segment& segment) const;
    uint32 generateInstanceIdLocked (uint32 excludedId) const;

    void writeRequestEntry (Shm_Segment* base, int slot, int entry, const Request& request);
    void refreshRequestStamp (Shm_Segment* base, int slot, int entry);
    uint32 firstResultTag (const Shm_Segment* base, int slot) const;
    bool readResultLocked (int slot, uint16 meterTypeBit, Shm_ResultData& out);

    ShmSecondsClock clock;

    std::atomic<Shm_Segment*> header { nullptr };
    void* mappedAddress = nullptr;
    size_t mappedLength = 0;
    int descriptor = -1;
    dev_t mappedDevice = 0; // the object mapped last, kept after the detach
    ino_t mappedInode = 0;
    qv::platform::SharedMappingGuard mappingGuard;
    String segmentName;
    int initialisationWaitMs = 1000;

    std::shared_mutex segmentLock;
    mutable std::shared_mutex tableLock;
    std::unordered_map<int, uint32> boundNodes;
    std::unordered_map<int, std::unique_ptr<RequestRecord>> requests;
    std::unordered_map<int, Shm_ResultData> results;

    std::atomic<uint32> hubInstanceId { 0 };

    JUCE_DECLARE_NON_COPYABLE (QvSharedMemoryReader)
};
} // namespace juce

/** The registry's reader. */
class Shm_Capture : public juce::QvSharedMemoryReader
{
public:
    using juce::QvSharedMemoryReader::QvSharedMemoryReader;
    ~Shm_Capture() override = default;
};
