/*
 * Shares one HID manager for the unit's vendor and product across the process, created on first
 * request and deleted with the last released reference. It keeps one entry per live device,
 * recording which listener, if any, holds it. Units without a connection identifier are opened one
 * at a time by the manager itself. The manager reads the identifier from the first status report,
 * stores it on the device, closes the device and moves on to the next unit. Clients then connect
 * and disconnect by identifier. Each change to the list or to a connection triggers an
 * asynchronous update that calls the connection-list listeners.
 */
#include "Drak_HidManager.h"

#include <algorithm>
#include <atomic>

namespace
{
std::recursive_mutex singletonLock; // recursive: a nested call during creation sees `creating`
// The holder is stored only after its manager is fully built, so the lock-free read in getInstance
// never sees a half-made holder.
std::atomic<Drak_HidManager::Holder*> singletonSlot { nullptr };
bool creating = false; // guarded by singletonLock

// Reports closed as free and open as open. Every other state, such as a pending open request,
// reports as busy.
int statusOf (int state)
{
    switch (state)
    {
        case juce::HidDevice::closed:
            return Drak_HidManager::statusFree;
        case juce::HidDevice::open:
            return Drak_HidManager::statusOpen;
        default:
            return Drak_HidManager::statusBusy;
    }
}
} // namespace

// The first read takes no lock. Under the lock the slot is read again, so only one thread builds
// the holder. A nested call on the same thread while the manager is being constructed gets nullptr
// rather than a second instance.
Drak_HidManager::Holder* Drak_HidManager::getInstance()
{
    if (auto* existing = singletonSlot.load (std::memory_order_acquire))
        return existing;

    const std::lock_guard<std::recursive_mutex> lock (singletonLock);

    if (auto* existing = singletonSlot.load (std::memory_order_acquire))
        return existing;

    if (creating)
        return nullptr;

    creating = true;
    auto* holder = new Holder();
    holder->manager = new Drak_HidManager();
    creating = false;

    singletonSlot.store (holder, std::memory_order_release);
    return holder;
}

// Lookup and counting happen under one lock, so a release on another thread cannot delete the
// holder between the two steps. The lock is recursive because getInstance takes it again.
Drak_HidManager::Holder* Drak_HidManager::acquireReference()
{
    const std::lock_guard<std::recursive_mutex> lock (singletonLock);

    auto* holder = getInstance();
    if (holder != nullptr)
        ++holder->referenceCount;

    return holder;
}

bool Drak_HidManager::hasInstance() noexcept
{
    return singletonSlot.load (std::memory_order_acquire) != nullptr;
}

void Drak_HidManager::releaseReference (Holder& holder)
{
    const std::lock_guard<std::recursive_mutex> lock (singletonLock);

    jassert (holder.referenceCount > 0);

    // A count already at zero returns without deleting (after the assertion). Otherwise only the
    // decrement to zero continues. For example, with two references the first release leaves 1 and
    // the second deletes.
    if (holder.referenceCount == 0 || --holder.referenceCount > 0)
        return;

    // The slot is emptied before deletion, so hasInstance reports false and a later getInstance
    // builds a fresh instance.
    auto* slotHolder = singletonSlot.exchange (nullptr, std::memory_order_acq_rel);
    jassert (slotHolder == &holder);
    delete slotHolder->manager;
    delete slotHolder;
}

Drak_HidManager::Drak_HidManager()
    : juce::HidManager ("QVTL Hid Thread",
                        unitVendorId,
                        unitProductId,
                        unitReportSize,
                        juce::qv::platform::HidBackend::getForProcess())
{
    // The handler is set before the device thread starts, so every list change the thread reports
    // finds it in place.
    onDeviceListChanged = [this] { refreshDeviceEntries(); };
    startDeviceThread();
}

Drak_HidManager::~Drak_HidManager()
{
    shutDown();
    // Cancelling after shutDown also drops any update that shutting down triggered.
    cancelPendingUpdate();
}

//==============================================================================
std::optional<std::uint32_t> Drak_HidManager::readConnectionId (const std::uint8_t* report,
                                                                int reportLength) noexcept
{
    // A missing, short or non-status report yields no identifier.
    if (report == nullptr || reportLength < connectionIdOffset + 4 || report[0] != statusReportId)
        return std::nullopt;

    std::uint32_t id = 0;
    // The four bytes are little-endian. For example, 01 02 00 00 gives 513.
    for (int b = 0; b < 4; ++b)
        id |= (std::uint32_t) report[connectionIdOffset + b] << (8 * b);

    return id;
}

// The caller holds entryLock. This returns the first entry whose listener matches.
Drak_HidManager::DeviceEntry* Drak_HidManager::findEntryLocked (const juce::HidDevice::Listener* listener)
{
    const auto it = std::find_if (entries.begin(),
                                  entries.end(),
                                  [listener] (const DeviceEntry& e) { return e.listener == listener; });
    return it == entries.end() ? nullptr : &*it;
}

void Drak_HidManager::identifyNextDeviceLocked()
{
    // One unit at a time: a status report names no device, so only one may be listening for it.
    if (isStopping() || findEntryLocked (this) != nullptr)
        return;

    // Takes the first live, closed entry with a negative identifier. Marking it with this manager
    // as its listener is what the guard above checks.
    for (auto& entry : entries)
    {
        auto& device = *entry.device;

        if (device.isRemoved() || device.getConnectionId() >= 0
            || device.getState() != juce::HidDevice::closed)
            continue;

        // Listed before the state changes, so the device thread never opens it without us.
        device.addListener (this);
        device.exchangeState (juce::HidDevice::openRequested);
        entry.listener = this;
        return;
    }
}

// Returns false when no identification is in progress. Without an identifier, the unit keeps -1
// and can be picked by a later pass once it is closed again. The next unit is started under the
// same lock.
bool Drak_HidManager::endIdentificationLocked (std::optional<std::uint32_t> connectionId)
{
    auto* entry = findEntryLocked (this);

    if (entry == nullptr)
        return false;

    auto& device = *entry->device;

    if (connectionId.has_value())
        device.setConnectionId ((std::int64_t) *connectionId);

    device.removeListener (this);
    device.requestClose();
    entry->listener = nullptr;
    identifyNextDeviceLocked();
    return true;
}

void Drak_HidManager::handleInputReport (const std::uint8_t* report,
                                         int reportLength,
                                         std::uint8_t*,
                                         int,
                                         int&)
{
    const auto id = readConnectionId (report, reportLength);

    // Only status reports end an identification, and any other report is ignored.
    if (! id.has_value())
        return;

    bool identified = false;
    {
        const std::lock_guard<std::mutex> lock (entryLock);
        identified = endIdentificationLocked (id);
    }

    // The update is triggered outside the lock, so listeners learn that the unit now has an
    // identifier.
    if (identified)
        triggerAsyncUpdate();
}

void Drak_HidManager::connectionStateChanged (bool connected)
{
    if (connected)
        return;

    const std::lock_guard<std::mutex> lock (entryLock);
    // A disconnect during identification abandons it without storing an identifier.
    endIdentificationLocked (std::nullopt);
}

//==============================================================================
std::vector<Drak_HidManager::DeviceListItem> Drak_HidManager::getDeviceList() const
{
    const std::lock_guard<std::mutex> lock (entryLock);
    std::vector<DeviceListItem> items;

    // Removed devices are hidden. During identification, the listener shown is this manager.
    for (const auto& entry : entries)
        if (! entry.device->isRemoved())
            items.push_back (
                { entry.device->getConnectionId(), statusOf (entry.device->getState()), entry.listener });

    return items;
}

bool Drak_HidManager::connectListener (std::int64_t connectionId, juce::HidDevice::Listener* listener)
{
    // An unidentified unit (-1) is the identification's to open; connecting it would leave it
    // without an identifier for good.
    if (listener == nullptr || connectionId < 0)
        return false;

    {
        const std::lock_guard<std::mutex> lock (entryLock);
        // Only a live, closed unit with that identifier is taken, so an open or busy unit is never
        // handed to a second listener.
        const auto it = std::find_if (entries.begin(),
                                      entries.end(),
                                      [connectionId] (const DeviceEntry& e)
                                      {
                                          return ! e.device->isRemoved()
                                                 && e.device->getConnectionId() == connectionId
                                                 && e.device->getState() == juce::HidDevice::closed;
                                      });

        if (it == entries.end())
            return false;

        // As in identification, the listener is added before the state changes.
        it->device->addListener (listener);
        it->device->exchangeState (juce::HidDevice::openRequested);
        it->listener = listener;
    }

    triggerAsyncUpdate();
    return true;
}

void Drak_HidManager::disconnectListener (juce::HidDevice::Listener* listener)
{
    std::shared_ptr<juce::HidDevice> device;
    {
        const std::lock_guard<std::mutex> lock (entryLock);
        auto* entry = findEntryLocked (listener);

        if (entry == nullptr || listener == nullptr)
            return;

        // The shared_ptr copy keeps the device alive after the lock is released, even if a refresh
        // drops the entry meanwhile.
        device = entry->device;
        entry->listener = nullptr;
    }

    // Outside the entry lock: waiting here for a report in progress must not block the device
    // thread's own use of the entries. A unit that went away meanwhile has told it already.
    const bool stillListed = device->removeListener (listener);
    device->requestClose();

    if (stillListed)
        listener->connectionStateChanged (false);

    triggerAsyncUpdate();
}

//==============================================================================
void Drak_HidManager::addConnectionListListener (ConnectionListListener* listener)
{
    const std::lock_guard<std::mutex> lock (listListenerLock);

    // Null and already-listed listeners are ignored.
    if (listener != nullptr
        && std::find (connectionListListeners.begin(), connectionListListeners.end(), listener)
               == connectionListListeners.end())
        connectionListListeners.push_back (listener);
}

void Drak_HidManager::removeConnectionListListener (ConnectionListListener* listener)
{
    const std::lock_guard<std::mutex> lock (listListenerLock);
    // Removes every copy. An unlisted listener changes nothing.
    connectionListListeners.erase (
        std::remove (connectionListListeners.begin(), connectionListListeners.end(), listener),
        connectionListListeners.end());
}

void Drak_HidManager::handleAsyncUpdate()
{
    std::vector<ConnectionListListener*> snapshot;
    {
        const std::lock_guard<std::mutex> lock (listListenerLock);
        // Callbacks run on a copy, without the lock, so a listener can add or remove listeners
        // from inside its call without deadlocking on the non-recursive mutex.
        snapshot = connectionListListeners;
    }

    for (auto* listener : snapshot)
    {
        // One listener may remove (and delete) another from inside its call.
        {
            const std::lock_guard<std::mutex> lock (listListenerLock);
            if (std::find (connectionListListeners.begin(), connectionListListeners.end(), listener)
                == connectionListListeners.end())
                continue;
        }

        listener->connectionListChanged();
    }
}

void Drak_HidManager::refreshDeviceEntries()
{
    // The live list is fetched before entryLock is taken.
    const auto liveDevices = getDevices();
    bool changed = false;
    {
        const std::lock_guard<std::mutex> lock (entryLock);
        bool added = false;

        for (auto& entry : entries)
            entry.stale = true;

        // Devices are matched by pointer identity. Known ones are unmarked, and new ones are
        // appended with no listener. For example, entries {A, B} with live {B, C} drop A and add
        // C.
        for (const auto& device : liveDevices)
        {
            bool known = false;

            for (auto& entry : entries)
            {
                if (entry.device == device)
                {
                    entry.stale = false;
                    known = true;
                }
            }

            if (! known)
            {
                entries.push_back ({ device, nullptr, false });
                added = true;
            }
        }

        const auto firstStale =
            std::remove_if (entries.begin(), entries.end(), [] (const DeviceEntry& e) { return e.stale; });
        changed = added || firstStale != entries.end();
        entries.erase (firstStale, entries.end());

        // Identification starts only when a device was added.
        if (added)
            identifyNextDeviceLocked();
    }

    // Listeners are notified outside the lock, and only when an entry was added or removed.
    if (changed)
        triggerAsyncUpdate();
}
