/*
 * Runs the device thread's loop. The loop enumerates devices to add and remove records, makes
 * timed passes that open and close devices on request, and reads the open devices in between. The
 * list is changed only on the device thread, under a lock that getDevices also takes. A one-shot
 * timer reports list changes on the message thread.
 */
#include "HidManager.h"

#include <algorithm>

namespace juce
{
HidManager::HidManager (const String& nameOfThread,
                        std::uint16_t vendor,
                        std::uint16_t product,
                        int reportSize,
                        std::shared_ptr<qv::platform::HidBackend> backendToUse)
    : Thread (nameOfThread)
    , vendorId (vendor)
    , productId (product)
    , requiredReportSize (reportSize)
    , backend (std::move (backendToUse))
{
    // startDeviceThread skips a null backend, so the thread never starts; the assertion flags this
    // in debug builds.
    jassert (backend != nullptr);
}

HidManager::~HidManager()
{
    // The loop is stopped before the list is cleared; records still held elsewhere live on through
    // their shared pointers.
    shutDown();

    const std::lock_guard<std::mutex> guard (deviceListLock);
    devices.clear();
}

void HidManager::shutDown()
{
    // The thread first: it starts the timer.
    stopDeviceThread();
    stopTimer();
}

void HidManager::startDeviceThread()
{
    if (backend != nullptr)
        startThread();
}

void HidManager::stopDeviceThread()
{
    // If called on the device thread, the unbounded wait below would wait for itself forever.
    jassert (getThreadId() != Thread::getCurrentThreadId());

    if (! isThreadRunning())
        return;

    signalThreadShouldExit();
    // Wakes a loop sleeping in wait() inside readPass, so it sees the exit flag at once.
    notify();
    waitForThreadToExit (-1);
}

std::vector<std::shared_ptr<HidDevice>> HidManager::getDevices() const
{
    const std::lock_guard<std::mutex> guard (deviceListLock);
    std::vector<std::shared_ptr<HidDevice>> live;

    for (const auto& device : devices)
        if (! device->isRemoved())
            live.push_back (device);

    return live;
}

void HidManager::timerCallback()
{
    // One-shot: each startTimer in matchDevices restarts the countdown, so a burst of changes
    // gives one callback.
    stopTimer();

    if (onDeviceListChanged)
        onDeviceListChanged();
}

//==============================================================================
void HidManager::run()
{
    auto lastPassMs = Time::getMillisecondCounter();
    auto lastEnumerationMs = lastPassMs;

    while (! threadShouldExit())
    {
        const auto nowMs = Time::getMillisecondCounter();

        // enumerationDue starts true, so the first turn enumerates at once; unsigned subtraction
        // keeps the intervals right across the counter's wrap.
        if (enumerationDue || nowMs - lastEnumerationMs >= (std::uint32_t) backend->enumerationIntervalMs())
        {
            matchDevices();
            lastEnumerationMs = nowMs;
        }

        if (nowMs - lastPassMs > (std::uint32_t) passIntervalMs)
        {
            devicePass (nowMs);
            // Read after the pass, so time spent opening devices does not shorten the gap before
            // the next pass.
            lastPassMs = Time::getMillisecondCounter();
        }

        readPass();
    }

    // Runs on the device thread after the loop, so listeners are told false before
    // stopDeviceThread returns.
    closeAll();
}

void HidManager::matchDevices()
{
    enumerationDue = false;
    failedReads.clear();

    const auto found = backend->enumerate (vendorId, productId);
    const auto isPresent = [&found] (const std::string& path)
    {
        return std::any_of (found.begin(),
                            found.end(),
                            [&path] (const auto& info) { return info.path == path; });
    };

    bool changed = false;

    // Iterates backwards, so erasing index i leaves the lower indices still to visit in place.
    for (auto i = devices.size(); i-- > 0;)
    {
        if (! isPresent (devices[i]->getPath()))
        {
            removeDevice (i);
            changed = true;
        }
    }

    for (const auto& info : found)
    {
        const auto known =
            std::any_of (devices.begin(),
                         devices.end(),
                         [&info] (const auto& device) { return device->getPath() == info.path; });

        if (! known)
        {
            auto device = std::make_shared<HidDevice> (info.path);
            // Reads on this thread need no lock, since only this thread changes the list; the lock
            // covers writes against getDevices.
            const std::lock_guard<std::mutex> guard (deviceListLock);
            devices.push_back (std::move (device));
            changed = true;
        }
    }

    if (changed)
        startTimer (listChangeDelayMs);
}

void HidManager::removeDevice (size_t index)
{
    auto device = devices[index];
    device->remove();

    const std::lock_guard<std::mutex> guard (deviceListLock);
    devices.erase (devices.begin() + (std::ptrdiff_t) index);
}

void HidManager::devicePass (std::uint32_t nowMs)
{
    for (auto i = devices.size(); i-- > 0;)
    {
        auto& device = *devices[i];

        switch (device.getState())
        {
            case HidDevice::closeRequested:
                device.notifyConnectionState (false);
                device.closeConnection();
                // A compare-and-swap rather than a store, so a state set meanwhile by another
                // thread, such as open requested, survives for a later pass.
                device.compareAndSetState (HidDevice::closeRequested, HidDevice::closed);
                break;

            case HidDevice::openRequested:
                openDevice (device, nowMs);
                break;

            default:
                break;
        }
    }
}

void HidManager::openDevice (HidDevice& device, std::uint32_t nowMs)
{
    if (! device.isOpenAttemptDue (nowMs))
        return;

    if (device.openConnection (*backend, requiredReportSize) != HidDevice::OpenResult::opened)
    {
        // The state stays open requested, so a later pass retries once the doubled wait has
        // passed.
        device.deferOpenAttempt (nowMs, firstOpenRetryWaitMs, maxOpenRetryWaitMs);
        return;
    }

    device.resetOpenAttempts();

    // Whoever asked for the opening may have changed their mind meanwhile.
    if (! device.compareAndSetState (HidDevice::openRequested, HidDevice::open))
    {
        // requestClose has already turned open requested into closed; no listener was told
        // connected, so none is told false.
        device.closeConnection();
        return;
    }

    device.notifyConnectionState (true);
}

void HidManager::readPass()
{
    int numOpen = 0;

    for (const auto& device : devices)
        if (device->getState() == HidDevice::open && device->hasConnection()
            && std::find (failedReads.begin(), failedReads.end(), device.get()) == failedReads.end())
            ++numOpen;

    if (numOpen == 0)
    {
        wait (passIntervalMs);
        return;
    }

    // Three open devices get 3 ms each, keeping the pass near 10 ms; twenty get 1 ms each, so a
    // pass can stretch to about 20 ms.
    const int sliceMs = std::max (1, passIntervalMs / numOpen);

    for (auto i = devices.size(); i-- > 0;)
    {
        auto* device = devices[i].get();

        if (device->getState() != HidDevice::open || ! device->hasConnection()
            || std::find (failedReads.begin(), failedReads.end(), device) != failedReads.end())
            continue;

        // A failing read usually means the device is going away: look again at once, and leave
        // it alone until then instead of spinning on its errors.
        if (device->readAndDispatch (sliceMs) < 0)
        {
            failedReads.push_back (device);
            enumerationDue = true;
        }
    }
}

void HidManager::closeAll()
{
    for (auto i = devices.size(); i-- > 0;)
    {
        auto& device = *devices[i];
        device.notifyConnectionState (false);
        device.closeConnection();
        // An exchange rather than a compare-and-swap, so every device ends closed whatever was
        // requested.
        device.exchangeState (HidDevice::closed);
    }
}
} // namespace juce
