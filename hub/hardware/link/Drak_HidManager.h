#pragma once

#include "HidManager.h"
#include "hub/hardware/frames/HidReportIds.h"

#include <optional>

/** The hub's process-wide device manager: the meter units (vendor 0x04D8, product 0xF0A0, 64-byte
    reports) with their connection identifiers, and which listener each one is attached to.

    Every unit the device layer matches gets an entry at the next list refresh. The manager then
    opens the units one at a time to learn their identifiers: it attaches itself to the first
    closed, unidentified unit, and the unit's first status report (byte 0 = 192) gives the
    identifier in bytes 9 to 12 (unsigned, little-endian); the manager detaches and asks for the
    unit to close, then takes the next. Only an identified, closed unit can be connected to a
    listener. List listeners hear of every change on the message thread.

    The process holds one manager in a counted holder: each hub processor takes a reference
    with acquireReference and releases it with releaseReference; the last release deletes the
    manager, which stops its device thread "QVTL Hid Thread".

    Thread contract: getInstance, acquireReference, releaseReference, getDeviceList,
    connectListener, disconnectListener and the list-listener registration on the message
    thread; handleInputReport and connectionStateChanged on the device thread (the latter also
    on the thread that detaches the manager). The entries and the list listeners are guarded by
    locks that are never held while a listener runs.
*/
class Drak_HidManager
    : public juce::HidManager
    , public juce::HidDevice::Listener
    , private juce::AsyncUpdater
{
public:
    static constexpr std::uint16_t unitVendorId = 0x04d8;
    static constexpr std::uint16_t unitProductId = 0xf0a0;
    static constexpr int unitReportSize = 64;
    static constexpr std::uint8_t statusReportId = HidReportId::status;
    static constexpr int connectionIdOffset = 9;

    /** The process's slot: the manager (may be null) and the number of processors holding it. */
    struct Holder
    {
        Drak_HidManager* manager = nullptr;
        juce::uint32 referenceCount = 0;
    };

    /** Told on the message thread whenever the device list may have changed. */
    class ConnectionListListener
    {
    public:
        virtual ~ConnectionListListener() = default;
        virtual void connectionListChanged() = 0;
    };

    /** Status of a listed unit. */
    enum Status
    {
        statusBusy = 0, // being opened or closed
        statusOpen = 1,
        statusFree = 2 // closed
    };

    struct DeviceListItem
    {
        std::int64_t connectionId = juce::HidDevice::unknownConnectionId;
        int status = statusFree;
        juce::HidDevice::Listener* listener = nullptr;
    };

    /** The first call creates the holder (count 0) and the manager, whose device thread starts
        at once; later calls return the same holder without locking. A call made from inside that
        first creation returns null. The count is never changed here. */
    static Holder* getInstance();

    /** getInstance and one reference taken under the singleton lock, so that a last release on
        another thread cannot delete the holder in between; null as getInstance. */
    static Holder* acquireReference();

    /** Drops one reference; the one that reaches 0 takes the holder out of the slot under the
        singleton lock and deletes the manager (waiting for its thread) and the holder. */
    static void releaseReference (Holder& holder);

    /** True while the singleton slot holds a manager. */
    static bool hasInstance() noexcept;

    ~Drak_HidManager() override;

    //==============================================================================
    /** One item per listed unit, in order. */
    std::vector<DeviceListItem> getDeviceList() const;

    /** Attaches the listener to the first listed unit with this identifier that is closed and
        asks for it to open; false (nothing changed) when there is none. */
    bool connectListener (std::int64_t connectionId, juce::HidDevice::Listener* listener);

    /** Detaches the listener from the unit it was attached to through this manager and closes
        the unit; the listener is told false on this thread and receives nothing more once this
        returns. Does nothing for a listener attached to no unit. */
    void disconnectListener (juce::HidDevice::Listener* listener);

    void addConnectionListListener (ConnectionListListener* listener);
    void removeConnectionListListener (ConnectionListListener* listener);

    /** The connection identifier of a status report; nothing for any other report. */
    static std::optional<std::uint32_t> readConnectionId (const std::uint8_t* report,
                                                          int reportLength) noexcept;

    //==============================================================================
    void handleInputReport (const std::uint8_t* report,
                            int reportLength,
                            std::uint8_t* reply,
                            int replyCapacity,
                            int& replyLength) override;
    void connectionStateChanged (bool connected) override;

private:
    struct DeviceEntry
    {
        std::shared_ptr<juce::HidDevice> device;
        juce::HidDevice::Listener* listener = nullptr;
        bool stale = false;
    };

    Drak_HidManager();

    void handleAsyncUpdate() override;
    void refreshDeviceEntries();
    void identifyNextDeviceLocked();

    /** Leaves the unit being identified (storing its identifier when one was read) and starts on
        the next; false when no identification was in progress. */
    bool endIdentificationLocked (std::optional<std::uint32_t> connectionId);
    DeviceEntry* findEntryLocked (const juce::HidDevice::Listener* listener);

    mutable std::mutex entryLock;
    std::vector<DeviceEntry> entries; // guarded by entryLock

    std::mutex listListenerLock;
    std::vector<ConnectionListListener*> connectionListListeners; // guarded by listListenerLock

    JUCE_DECLARE_NON_COPYABLE (Drak_HidManager)
};
