#pragma once

#include "DrakNode_ShmWriters.h"

#include <atomic>
#include <functional>
#include <memory>

/** The node's nine writers, made together by a connect and destroyed together. */
struct DrakNode_WriterSet
{
    DrakNode_WriterSet (juce::QvSharedMemoryWriter& handle, juce::QvParamsManager& params);

    DrakNode_ShmWriter_VU vu;
    DrakNode_ShmWriter_LUFS loudness;
    DrakNode_ShmWriter_CORR correlation30, correlation10, correlation3;
    DrakNode_ShmWriter_KMTR kMeter;
    DrakNode_ShmWriter_RTA spectrum;
    DrakNode_ShmWriter_LVL levels;
    DrakNode_ShmWriter_DORR ledBar;

    JUCE_DECLARE_NON_COPYABLE (DrakNode_WriterSet)
};

/** Where the engines' results go: one forwarding callback per engine, installed once while the
    worker does not run, passes each result to the writer of the current writer set.

    The link controller swaps the set (or takes it away while it releases the mapping or
    destroys writers) with exchange, which returns only once no callback still uses the old set.
    A callback never waits: it counts itself in, reads the current set and counts itself out; the
    controller waits at most for the one result being written. The router outlives its controller
    when the engines keep their callbacks (it is shared with them), so a late result reaches no
    freed object.

    Thread contract: the callbacks on the measurement worker (no allocation, no lock); exchange on
    the message thread.
*/
class DrakNode_ResultRouter : public std::enable_shared_from_this<DrakNode_ResultRouter>
{
public:
    /** Installs `writers` (null: none) and returns the previous set once no callback uses it. */
    DrakNode_WriterSet* exchange (DrakNode_WriterSet* writers) noexcept;

    /** The forwarding callback for one writer of the set. */
    template <typename Writer>
    std::function<void (const typename Writer::RecordType&, double)>
        callbackFor (Writer DrakNode_WriterSet::*writer)
    {
        return [router = shared_from_this(), writer] (const typename Writer::RecordType& record, double time)
        {
            router->active.fetch_add (1, std::memory_order_seq_cst);
            if (auto* set = router->current.load (std::memory_order_seq_cst))
                (set->*writer).publish (record, time);
            router->active.fetch_sub (1, std::memory_order_release);
        };
    }

private:
    std::atomic<DrakNode_WriterSet*> current { nullptr };
    std::atomic<int> active { 0 };
};
