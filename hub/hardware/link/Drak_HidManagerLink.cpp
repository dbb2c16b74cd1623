/*
 * Ties one hub processor to the shared device manager through one holder reference, taken in
 * create and given back as the destructor's last step. autoConnect builds a pending bridge and
 * makes it live only after the manager accepts it as a unit's listener. A live bridge that is
 * replaced or released is detached from the manager, when one exists, before its unique_ptr is
 * destroyed. The batch and revert hooks are set in the constructor and cleared in the destructor;
 * they lock bridgeLock and act on whichever bridges exist at the time.
 */
#include "Drak_HidManagerLink.h"

#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <algorithm>

// Returns null and takes no reference when there is no holder; otherwise the new link owns the one
// reference taken here.
std::unique_ptr<Drak_HardwareLink> Drak_HidManagerLink::create (Drak_PluginInstance& processor)
{
    auto* holder = Drak_HidManager::acquireReference();

    if (holder == nullptr)
        return nullptr;

    return std::unique_ptr<Drak_HardwareLink> (new Drak_HidManagerLink (processor, *holder));
}

void Drak_HidManagerLink::install() noexcept
{
    Drak_HardwareLink::setProvider (&Drak_HidManagerLink::create);
}

Drak_HidManagerLink::Drak_HidManagerLink (Drak_PluginInstance& processorToUse,
                                          Drak_HidManager::Holder& holderToUse)
    : processor (processorToUse), holder (holderToUse)
{
    // Set once, before any state call can reach them; they act on whatever bridge exists.
    auto& params = processor.getDrakParamsManager();
    // The lambdas capture this, so the destructor must clear them before the link is gone; each
    // takes bridgeLock itself, so none needs a bridge to exist.
    params.onHardwareBatchBegin = [this] { beginBatch(); };
    params.onHardwareBatchEnd = [this] { endBatch(); };
    processor.requestHardwareRevert = [this] { requestRevert(); };
}

Drak_HidManagerLink::~Drak_HidManagerLink()
{
    // Bridges go first because detaching the live one calls into holder.manager, which the
    // reference release below may delete along with the holder.
    releaseBridges();

    // After releaseBridges both bridge pointers are null, so a hook that still runs before being
    // cleared finds nothing to act on.
    auto& params = processor.getDrakParamsManager();
    params.onHardwareBatchBegin = nullptr;
    params.onHardwareBatchEnd = nullptr;
    processor.requestHardwareRevert = nullptr;

    Drak_HidManager::releaseReference (holder);
}

//==============================================================================
Drak_HardwareLink::AutoConnectResult Drak_HidManagerLink::autoConnect (std::int64_t chosenConnectionId)
{
    auto* manager = holder.manager;

    if (manager == nullptr)
        return {};

    // The pending bridge is built once and kept across calls until an attach succeeds. It is built
    // outside bridgeLock and only moved in under it, and it is paused first when a batch is open.
    if (pendingBridge == nullptr)
    {
        auto built = std::make_unique<QvtlHidBridgeWrapper> (processor);
        const std::lock_guard<std::mutex> lock (bridgeLock);

        if (batchDepth > 0)
            built->getBridge().pauseReports();

        pendingBridge = std::move (built);
    }

    // A nonzero identifier is tried alone; if that unit cannot be attached, the result is the
    // default one with no fallback to the list.
    if (chosenConnectionId != 0)
    {
        if (attachPendingBridge (*manager, chosenConnectionId))
            return { AutoConnect::attached, chosenConnectionId };

        return {};
    }

    // A unit is picked without asking only when exactly one listed unit has no listener and that
    // unit is free. For example, with one unit attached elsewhere and one free unattached unit,
    // the free one is attached. Otherwise any free unit asks for a choice (identifier 0), and no
    // free unit gives the default result.
    const auto units = manager->getDeviceList();
    const auto isFree = [] (const Drak_HidManager::DeviceListItem& unit)
    { return unit.status == Drak_HidManager::statusFree; };
    const auto isUnattached = [] (const Drak_HidManager::DeviceListItem& unit)
    { return unit.listener == nullptr; };

    if (std::count_if (units.begin(), units.end(), isUnattached) == 1)
    {
        const auto& unit = *std::find_if (units.begin(), units.end(), isUnattached);

        // A free unit whose identifier is not read yet cannot be attached; it will be soon.
        if (isFree (unit))
        {
            if (attachPendingBridge (*manager, unit.connectionId))
                return { AutoConnect::attached, unit.connectionId };

            return {};
        }
    }

    if (std::any_of (units.begin(), units.end(), isFree))
        return { AutoConnect::chooseUnit, 0 };

    return {};
}

bool Drak_HidManagerLink::attachPendingBridge (Drak_HidManager& manager, std::int64_t connectionId)
{
    // connectListener runs before bridgeLock is taken; on failure the pending bridge stays pending
    // for the next call and the live one is untouched.
    if (! manager.connectListener (connectionId, pendingBridge.get()))
        return false;

    std::unique_ptr<QvtlHidBridgeWrapper> previous;
    {
        const std::lock_guard<std::mutex> lock (bridgeLock);
        previous = std::move (liveBridge);
        liveBridge = std::move (pendingBridge);
    }

    // The old live bridge is detached after the lock is released, because disconnectListener tells
    // it false on this thread; the object is destroyed when detachAndDelete's parameter goes out
    // of scope.
    detachAndDelete (std::move (previous));
    return true;
}

void Drak_HidManagerLink::releaseBridges()
{
    // The pending bridge was never given to connectListener, so it is simply destroyed when this
    // method returns; only the live one needs detaching.
    std::unique_ptr<QvtlHidBridgeWrapper> live, pending;
    {
        const std::lock_guard<std::mutex> lock (bridgeLock);
        live = std::move (liveBridge);
        pending = std::move (pendingBridge);
    }

    detachAndDelete (std::move (live));
}

bool Drak_HidManagerLink::isOwnBridge (const void* deviceListener) const noexcept
{
    // Compared as the listener the manager keeps, not as the wrapper's own address.
    const juce::HidDevice::Listener* live = liveBridge.get();
    // Reads liveBridge without bridgeLock, since only the message thread changes it; a null live
    // bridge matches nothing, not even a null argument.
    return live != nullptr && static_cast<const void*> (live) == deviceListener;
}

// The bridge is destroyed when this parameter goes out of scope, after disconnectListener has
// returned; with no manager it is destroyed without a detach.
void Drak_HidManagerLink::detachAndDelete (std::unique_ptr<QvtlHidBridgeWrapper> bridge)
{
    // Also when its unit is long gone: an entry still listing it must not outlive it.
    if (bridge != nullptr && holder.manager != nullptr)
        holder.manager->disconnectListener (bridge.get());
}

//==============================================================================
void Drak_HidManagerLink::beginBatch()
{
    const std::lock_guard<std::mutex> lock (bridgeLock);

    // Only the step from depth 0 to 1 pauses, and it pauses the pending bridge too. For example,
    // begin, begin, end, end pauses at the first begin and resumes at the second end.
    if (batchDepth++ > 0)
        return;

    for (auto* bridge : { liveBridge.get(), pendingBridge.get() })
        if (bridge != nullptr)
            bridge->getBridge().pauseReports();
}

void Drak_HidManagerLink::endBatch()
{
    const std::lock_guard<std::mutex> lock (bridgeLock);

    // An end with no open batch is ignored, so the depth never drops below 0; only the step from 1
    // to 0 queues the whole configuration and then resumes reports.
    if (batchDepth == 0 || --batchDepth > 0)
        return;

    for (auto* bridge : { liveBridge.get(), pendingBridge.get() })
    {
        if (bridge != nullptr)
        {
            bridge->getBridge().requestConfiguration();
            bridge->getBridge().resumeReports();
        }
    }
}

void Drak_HidManagerLink::requestRevert()
{
    const std::lock_guard<std::mutex> lock (bridgeLock);

    // Only the attached bridge recalls; a pending bridge is attached to no unit.
    if (liveBridge != nullptr)
        liveBridge->requestRecall();
}
