#pragma once

#include "Drak_HidManager.h"
#include "QvtlHidBridgeWrapper.h"
#include "hub/processor/Drak_HardwareLink.h"

#include <mutex>

/** A hub processor's hold on the hardware link: one counted reference on the process-wide
    Drak_HidManager, and the processor's bridges to the unit.

    The auto-connect step builds a bridge once and keeps it pending until it attaches it to a
    unit; the attached one is the live bridge, kept after its unit went away until the next one
    replaces it. A bridge is detached from the device manager before it is deleted, so no device
    entry keeps pointing at it.

    The processor's batch hooks and hardware revert act on the live bridge. Batches nest: the
    first begin pauses the bridge's data reports, the last end has the whole configuration sent
    again and resumes them; a bridge attached while a batch is open starts paused.

    Thread contract: as Drak_HardwareLink. The live and pending bridges are changed on the message
    thread under a lock that the batch hooks and the revert take too, so a host thread loading
    state never meets a bridge being replaced; the device thread never takes it.
*/
class Drak_HidManagerLink : public Drak_HardwareLink
{
public:
    /** Takes the reference; null when getInstance gives no holder (a call from inside the
        manager's own creation). */
    static std::unique_ptr<Drak_HardwareLink> create (Drak_PluginInstance& processor);

    /** Makes every hub processor built from now on hold the device manager. */
    static void install() noexcept;

    ~Drak_HidManagerLink() override;

    AutoConnectResult autoConnect (std::int64_t chosenConnectionId) override;
    void releaseBridges() override;
    bool isOwnBridge (const void* deviceListener) const noexcept override;

    Drak_HidManager::Holder& getHolder() const noexcept { return holder; }

    /** Message thread: the attached bridge and the one built but not attached yet (either null). */
    QvtlHidBridgeWrapper* getBridge() const noexcept { return liveBridge.get(); }
    QvtlHidBridgeWrapper* getPendingBridge() const noexcept { return pendingBridge.get(); }

private:
    Drak_HidManagerLink (Drak_PluginInstance& processor, Drak_HidManager::Holder& holderToUse);

    /** Attaches the pending bridge to the unit of this identifier; false when no such unit is free. */
    bool attachPendingBridge (Drak_HidManager& manager, std::int64_t connectionId);
    void detachAndDelete (std::unique_ptr<QvtlHidBridgeWrapper> bridge);

    void beginBatch();
    void endBatch();
    void requestRevert();

    Drak_PluginInstance& processor;
    Drak_HidManager::Holder& holder;

    std::mutex bridgeLock; // guards the two bridge pointers' changes and batchDepth
    std::unique_ptr<QvtlHidBridgeWrapper> liveBridge;
    std::unique_ptr<QvtlHidBridgeWrapper> pendingBridge;
    int batchDepth = 0;

    JUCE_DECLARE_NON_COPYABLE (Drak_HidManagerLink)
};
