#pragma once

#include "QvSharedMemoryWriter.h"

#include "shm_format/ShmLayout.h"

#include <atomic>

/** What every per-meter writer shares: the tag that selects its result block, the newest packed
    result, and the guarded write of that result into the node's slot.

    The tag's low half is the writer's meter-type bit and selects the block; the high half is the
    mask of the request it last served. The payload always holds the newest result, whether or not
    it could be written.

    Thread contract: write runs on the measurement worker; it neither allocates nor locks, and
    writes nothing unless the handle still owns its slot (mapped, in use, this node's identity).
    setTag and getTag on any thread. The link controller keeps the worker out (its callback
    fence) while it replaces the mapping, the slot or the writers.
*/
class DrakNode_ResultWriter
{
public:
    DrakNode_ResultWriter (juce::QvSharedMemoryWriter& handle, juce::uint32 initialTag) noexcept;
    virtual ~DrakNode_ResultWriter() = default;

    juce::uint32 getTag() const noexcept { return tag.load (std::memory_order_acquire); }
    void setTag (juce::uint32 newTag) noexcept { tag.store (newTag, std::memory_order_release); }

    const Shm_ResultData& getPayload() const noexcept { return data; }

protected:
    /** Writes the payload into the block of the tag's lowest bit, under the block's counter. */
    void writePayload() noexcept;

    juce::QvSharedMemoryWriter& handle;
    std::atomic<juce::uint32> tag;
    Shm_ResultData data {};

    JUCE_DECLARE_NON_COPYABLE (DrakNode_ResultWriter)
};
