#include "DrakNode_ResultRouter.h"

#include <thread>

DrakNode_WriterSet::DrakNode_WriterSet (juce::QvSharedMemoryWriter& handle, juce::QvParamsManager& params)
    : vu (handle, params)
    , loudness (handle)
    , correlation30 (handle, 0)
    , correlation10 (handle, 1)
    , correlation3 (handle, 2)
    , kMeter (handle)
    , spectrum (handle)
    , levels (handle)
    , ledBar (handle, params)
{
}

DrakNode_WriterSet* DrakNode_ResultRouter::exchange (DrakNode_WriterSet* writers) noexcept
{
    auto* previous = current.exchange (writers, std::memory_order_seq_cst);

    // A callback that counted itself in before the exchange may still hold the previous set.
    while (active.load (std::memory_order_seq_cst) != 0)
        std::this_thread::yield();

    return previous;
}
