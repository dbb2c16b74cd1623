#pragma once

#include "hub/node_link/Drak_NodesManager.h"

#include <functional>
#include <utility>

namespace juce::qv
{
/** Where a meter's record comes from: the hub's own measurement of the meter type (internal) or
    the node updater of the meter's slot (node-fed). Both readers are fixed at construction; the
    source switch only chooses between them.

    A reader takes the source by reference and calls its readResponse (Record&): the engine
    pipelines (MPipeline) and the node updaters (Shm_Updater) both give the registered reader
    thread its blend at now minus the response's latency and any other thread the newest record,
    without blocking their writer. The sources are owned by the processor and the registry, which
    outlive every editor view.

    Thread contract: message thread only (construction, the switch and reads), like the meter that
    owns it.
*/
template <typename Record>
class QvMeterDataSource
{
public:
    using Reader = std::function<void (Record&)>;

    /** A reader of anything that has readResponse (Record&). */
    template <typename Source>
    static Reader readerOf (Source& source)
    {
        return [&source] (Record& out) { source.readResponse (out); };
    }

    /** Starts node-fed; the slot parameter's first notification chooses the real source. */
    QvMeterDataSource (Reader internalReaderToUse, Reader nodeReaderToUse)
        : internalReader (std::move (internalReaderToUse)), nodeReader (std::move (nodeReaderToUse))
    {
        setIsInternalMeasurement (false);
    }

    /** Installs the internal reader or the node reader; an empty reader installs the no-op. */
    void setIsInternalMeasurement (bool shouldBeInternal)
    {
        internal = shouldBeInternal;
        const auto& chosen = internal ? internalReader : nodeReader;
        mUpdateCallback = chosen ? chosen : Reader ([] (Record&) {});
    }

    /** The source switch from a slot parameter's value: internal exactly when the slot binds
        the hub itself (Drak_NodesManager::slotBindsHub). */
    void followSlot (const juce::var& slotValue, const Drak_NodesManager& registry)
    {
        setIsInternalMeasurement (registry.slotBindsHub (slotValue));
    }

    bool isInternalMeasurement() const noexcept { return internal; }

    /** Fills the record from the chosen source. */
    void read (Record& out) { mUpdateCallback (out); }

    /** Never empty. */
    Reader mUpdateCallback = [] (Record&) {};

private:
    Reader internalReader, nodeReader;
    bool internal = false;
};
} // namespace juce::qv
