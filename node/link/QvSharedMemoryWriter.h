#pragma once

#include "QvSharedMemorySegment.h"

#include "shm_format/ShmSeconds.h"

#include <memory>
#include <vector>

namespace juce
{
/** The node's handle on one slot of the hub's segment: the mapping, the node's identifiers and
    the slot it claimed.

    A slot belongs to the handle only while it is in use and carries the handle's own identifier
    (or, for a slot found by it, the second identifier): a hub that cleared a stale slot, or
    another node that took it over, ends the ownership, and getOwnedSlot then returns null.

    Thread contract: construction, findOrClaimSlot, leaveSlot and destruction on the message
    thread; getOwnedSlot and getClaimedSlot on any thread, without locks or allocation. Whoever
    releases or replaces the mapping keeps the other threads out first.
*/
class QvSharedMemoryWriter
{
public:
    QvSharedMemoryWriter (std::unique_ptr<QvSharedMemorySegment> segment,
                          uint32 ownId,
                          uint32 secondId,
                          ShmSecondsClock clock = systemShmSecondsClock());

    /** Clears the slot it owns; the accessor then detaches. */
    ~QvSharedMemoryWriter();

    /** The slot found by the own identifier, then by the second one, else the first free slot
        claimed and initialised; -1 when unmapped or all slots are taken. */
    int findOrClaimSlot();

    /** Forgets the claimed slot, clearing it only while it is still this handle's. */
    void leaveSlot() noexcept;

    /** Forgets the claimed slot without touching it (it is someone else's now). */
    void dropSlot() noexcept { claimedSlot.store (-1, std::memory_order_release); }

    int getClaimedSlot() const noexcept { return claimedSlot.load (std::memory_order_acquire); }

    /** The claimed slot while it is mapped, in use and still carries this handle's identity. */
    Shm_NodeSlot* getOwnedSlot() const noexcept;

    bool ownsSlot (const Shm_NodeSlot& slot) const noexcept;

    QvSharedMemorySegment& getSegmentAccessor() noexcept { return *segment; }
    Shm_Segment* getSegment() const noexcept { return segment->getSegment(); }
    uint32 getOwnId() const noexcept { return ownId; }
    uint32 getSecondId() const noexcept { return secondId; }

    //==============================================================================
    /** Empties a slot, the in-use byte last; the heartbeat stays. Nothing for a slot outside
        0..63 or no mapping. */
    static void clearSlot (Shm_Segment* segment, int slot) noexcept;

    /** The 16 request words of a slot in entry order; empty for a slot outside 0..63 or no
        mapping. */
    static std::vector<uint32> readRequestWords (const Shm_Segment* segment, int slot);

    /** A fresh non-zero identifier, never `excludedId` and, with a mapping, not the first
        identifier of an in-use slot (ShmSlotOps::generateNodeId, as the hub makes its own). */
    static uint32 generateNodeId (const QvSharedMemorySegment& segment, uint32 excludedId);

private:
    static bool isSlotIndex (int slot) noexcept { return slot >= 0 && slot < ShmFormat::slotCount; }
    void initialiseClaimed (Shm_NodeSlot& slot, uint32 nowSeconds) noexcept;

    std::unique_ptr<QvSharedMemorySegment> segment;
    const uint32 ownId;
    const uint32 secondId;
    ShmSecondsClock clock;
    std::atomic<int> claimedSlot { -1 };

    JUCE_DECLARE_NON_COPYABLE (QvSharedMemoryWriter)
};
} // namespace juce
