#pragma once

#include "HidDevice.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
/** Finds the HID devices of one vendor and product, opens and closes them on a thread of its
    own (the device thread) and hands their input reports to their listeners.

    The device loop enumerates the backend's devices every enumerationIntervalMs (sooner after a
    read failed): a new path appends a device record (closed, identifier -1), a path that is gone
    removes its record after telling its listeners false. Every 10 ms a device pass opens the
    devices whose state is open requested and closes those whose state is close requested. A
    device that cannot be opened, or whose report sizes are missing or are not the required size,
    stays open requested and is tried again after a wait that doubles up to maxOpenRetryWaitMs.
    Between passes the loop reads the open devices with short time-outs, so it sees a request to
    stop within about 10 ms.

    After every change of the device list the list-change timer fires once, 100 ms after the
    last change, on the message thread, and calls onDeviceListChanged.

    Thread contract: the constructor, the destructor, startDeviceThread, stopDeviceThread and
    timerCallback on the message thread; getDevices from any thread. Stopping waits for the loop
    to end, however long a listener takes; it never kills the thread.
*/
class HidManager
    : private Thread
    , private Timer
{
public:
    static constexpr int passIntervalMs = 10;
    static constexpr int listChangeDelayMs = 100;
    static constexpr int firstOpenRetryWaitMs = 10;
    static constexpr int maxOpenRetryWaitMs = 2000;

    HidManager (const String& nameOfThread,
                std::uint16_t vendorId,
                std::uint16_t productId,
                int requiredReportSize,
                std::shared_ptr<qv::platform::HidBackend> backend);
    ~HidManager() override;

    void startDeviceThread();
    void stopDeviceThread();
    bool isDeviceThreadRunning() const { return isThreadRunning(); }

    /** The live device records in order of matching. */
    std::vector<std::shared_ptr<HidDevice>> getDevices() const;

    std::uint16_t getVendorId() const noexcept { return vendorId; }
    std::uint16_t getProductId() const noexcept { return productId; }

    /** Called on the message thread after the device list changed; set it before the thread starts. */
    std::function<void()> onDeviceListChanged;

protected:
    /** True once the device thread was told to stop. */
    bool isStopping() const { return threadShouldExit(); }

    /** Stops the timer and the thread: a derived class calls it first in its destructor, so
        neither calls into it while it is being destroyed. */
    void shutDown();

private:
    void run() override;
    void timerCallback() override;

    void matchDevices();
    void devicePass (std::uint32_t nowMs);
    void openDevice (HidDevice& device, std::uint32_t nowMs);
    void readPass();
    void removeDevice (size_t index);
    void closeAll();

    const std::uint16_t vendorId;
    const std::uint16_t productId;
    const int requiredReportSize;
    const std::shared_ptr<qv::platform::HidBackend> backend;

    mutable std::mutex deviceListLock;
    std::vector<std::shared_ptr<HidDevice>> devices; // changed on the device thread, under the lock

    // device thread
    bool enumerationDue = true;
    std::vector<HidDevice*> failedReads;

    JUCE_DECLARE_NON_COPYABLE (HidManager)
};
} // namespace juce
