#pragma once

#include "dsp_meter/MPublishBuffer.h"

#include <atomic>

/** Where a meter bridge reads its measurement: the hub's own pipeline of the meter type, or the
    node-fed updater of the bridge's meter slot. Both are fixed at construction; a binding only
    flips which one is read, through one atomic flag, so a change on the message thread never
    races with a read on the device thread and nothing is replaced while it may run.

    Both sources follow the same reader protocol: a thread registered in one of the source's two
    reader slots gets its blend toward the newest record, any other thread the newest record as
    it is. The reader slots of the node updater are claimed here; those of the hub's own
    pipelines are claimed by the scheduler for all of them at once.

    Thread contract: read on the device thread (any thread, in fact: it neither locks nor
    allocates); setReadsOwn on any thread; the sources outlive this object.
*/
template <typename Record>
class HidMeterSource
{
public:
    /** `own` and `node` each have readResponse (Record&); `node` also has
        registerReaderThread / unregisterReaderThread (ReaderThreadId). */
    template <typename Own, typename Node>
    HidMeterSource (Own& own, Node& node) noexcept
        : ownSource (&own)
        , nodeSource (&node)
        , readOwn ([] (void* s, Record& out) noexcept { static_cast<Own*> (s)->readResponse (out); })
        , readNode ([] (void* s, Record& out) noexcept { static_cast<Node*> (s)->readResponse (out); })
        , claimNode ([] (void* s, juce::qv::dsp_meter::ReaderThreadId id) noexcept
                     { static_cast<Node*> (s)->registerReaderThread (id); })
        , releaseNode ([] (void* s, juce::qv::dsp_meter::ReaderThreadId id) noexcept
                       { static_cast<Node*> (s)->unregisterReaderThread (id); })
    {
    }

    /** Fills the record from the source the binding chose. */
    void read (Record& out) noexcept
    {
        if (readsOwnFlag.load (std::memory_order_acquire))
            readOwn (ownSource, out);
        else
            readNode (nodeSource, out);
    }

    void setReadsOwn (bool shouldReadOwn) noexcept
    {
        readsOwnFlag.store (shouldReadOwn, std::memory_order_release);
    }
    bool readsOwn() const noexcept { return readsOwnFlag.load (std::memory_order_acquire); }

    /** Claims reader slot A, else B, of the node updater (nothing when both hold other threads). */
    void registerReaderThread (juce::qv::dsp_meter::ReaderThreadId id) noexcept
    {
        claimNode (nodeSource, id);
    }

    /** Frees slot A when it holds the thread, else slot B when it does. */
    void unregisterReaderThread (juce::qv::dsp_meter::ReaderThreadId id) noexcept
    {
        releaseNode (nodeSource, id);
    }

private:
    using ReadFn = void (*) (void*, Record&) noexcept;
    using ReaderFn = void (*) (void*, juce::qv::dsp_meter::ReaderThreadId) noexcept;

    void* const ownSource;
    void* const nodeSource;
    const ReadFn readOwn;
    const ReadFn readNode;
    const ReaderFn claimNode;
    const ReaderFn releaseNode;
    std::atomic<bool> readsOwnFlag { false };
};
