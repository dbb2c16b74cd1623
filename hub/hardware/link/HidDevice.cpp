/*
 * Keeps one device record's state, its listener list and its traffic. The state moves only through
 * atomic operations, while the listener list sits under one lock that dispatch releases before
 * calling any listener, working from a copy instead. On the device thread openConnection sizes the
 * buffers, readAndDispatch fills the input buffer, and deliverInputReport hands each report to
 * every listener and sends their shared reply.
 */
#include "HidDevice.h"

#include <algorithm>

namespace juce
{
HidDevice::HidDevice (std::string systemPath) : path (std::move (systemPath)) {}

HidDevice::~HidDevice() = default;

bool HidDevice::compareAndSetState (int expected, int desired) noexcept
{
    return state.compare_exchange_strong (expected, desired);
}

void HidDevice::requestClose() noexcept
{
    // The weak exchange can fail spuriously or because another thread moved the state; each
    // failure reloads and decides again from the new value.
    for (;;)
    {
        int current = state.load();

        if (current == open)
        {
            if (state.compare_exchange_weak (current, closeRequested))
                return;
        }
        else if (current == openRequested)
        {
            if (state.compare_exchange_weak (current, closed))
                return;
        }
        else
        {
            return;
        }
    }
}

//==============================================================================
void HidDevice::addListener (Listener* listener)
{
    // Null and already listed listeners are ignored, so each listener is called once per dispatch.
    if (listener == nullptr)
        return;

    const std::lock_guard<std::mutex> guard (listenerLock);

    if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

bool HidDevice::removeListener (Listener* listener)
{
    std::unique_lock<std::mutex> guard (listenerLock);
    // std::remove moves the non-matching entries forward and returns where the matches start, so
    // one erase drops every copy.
    const auto firstRemoved = std::remove (listeners.begin(), listeners.end(), listener);
    const bool wasListed = firstRemoved != listeners.end();
    listeners.erase (firstRemoved, listeners.end());

    // A listener may detach itself from inside a call; only another thread waits.
    if (dispatching && dispatchThread != std::this_thread::get_id())
    {
        const auto serial = dispatchSerial;
        // A changed serial means a later dispatch has begun, so the one that was running has
        // ended; waiting for the flag alone could hold the caller through later calls. The wait
        // releases the lock that dispatch needs to clear its flag.
        dispatchEnded.wait (guard, [this, serial] { return ! dispatching || dispatchSerial != serial; });
    }

    return wasListed;
}

bool HidDevice::hasListener (Listener* listener) const
{
    const std::lock_guard<std::mutex> guard (listenerLock);
    return std::find (listeners.begin(), listeners.end(), listener) != listeners.end();
}

int HidDevice::getNumListeners() const
{
    const std::lock_guard<std::mutex> guard (listenerLock);
    return (int) listeners.size();
}

template <typename Call>
void HidDevice::dispatch (Call&& call, bool detachAll)
{
    {
        const std::lock_guard<std::mutex> guard (listenerLock);
        // Not reentrant: the snapshot is a single member that a nested call would overwrite
        // mid-loop.
        jassert (! dispatching);
        // Listeners run from this copy with the lock released, so a listener may add or remove
        // listeners, itself included, without deadlock.
        dispatchSnapshot.assign (listeners.begin(), listeners.end());

        if (detachAll)
            listeners.clear();

        dispatching = true;
        ++dispatchSerial;
        dispatchThread = std::this_thread::get_id();
    }

    for (auto* listener : dispatchSnapshot)
        call (*listener);

    {
        const std::lock_guard<std::mutex> guard (listenerLock);
        dispatching = false;
    }

    dispatchEnded.notify_all();
}

//==============================================================================
HidDevice::OpenResult HidDevice::openConnection (qv::platform::HidBackend& backend, int requiredReportSize)
{
    // Any earlier connection is dropped first, so a failed reopen leaves the device with none.
    closeConnection();

    auto opened = backend.open (path);

    if (opened == nullptr)
        return OpenResult::refused;

    const int inputSize = opened->getMaxInputReportSize();
    const int outputSize = opened->getMaxOutputReportSize();

    if (inputSize <= 0 || outputSize <= 0)
        return OpenResult::noReportSizes;

    // With a required size of 64, a unit declaring 64 in and 65 out is refused; with 0, any
    // positive sizes pass.
    if (requiredReportSize > 0 && (inputSize != requiredReportSize || outputSize != requiredReportSize))
        return OpenResult::wrongReportSizes;

    maxInputReportSize = inputSize;
    maxOutputReportSize = outputSize;
    // One byte more than accepted, so an overlong report shows as such instead of being cut.
    inputBuffer.assign ((size_t) inputSize + 1, 0);
    replyBuffer.assign ((size_t) outputSize, 0);
    connection = std::move (opened);
    return OpenResult::opened;
}

void HidDevice::closeConnection() { connection.reset(); }

int HidDevice::readAndDispatch (int timeoutMs)
{
    if (connection == nullptr)
        return -1;

    // An overlong report comes back as size + 1 bytes and then fails the exact-length test in
    // deliverInputReport.
    const int length = connection->readInputReport (inputBuffer.data(), (int) inputBuffer.size(), timeoutMs);

    if (length > 0)
        deliverInputReport (inputBuffer.data(), length);

    return length;
}

void HidDevice::deliverInputReport (const std::uint8_t* report, int reportLength)
{
    if (report == nullptr || connection == nullptr || getState() != open
        || reportLength != maxInputReportSize)
        return;

    std::fill (replyBuffer.begin(), replyBuffer.end(), std::uint8_t { 0 });
    const int replyCapacity = (int) replyBuffer.size();
    int replyLength = -1;

    dispatch (
        [&] (Listener& listener) {
            listener.handleInputReport (report, reportLength, replyBuffer.data(), replyCapacity, replyLength);
        });

    // With a capacity of 64, a length of -1 or 0 sends nothing, 65 is dropped, and 1 to 64 sends
    // that many bytes.
    if (replyLength >= 1 && replyLength <= replyCapacity)
        connection->writeOutputReport (replyBuffer.data(), replyLength);
}

void HidDevice::notifyConnectionState (bool connected)
{
    dispatch ([connected] (Listener& listener) { listener.connectionStateChanged (connected); });
}

void HidDevice::remove()
{
    // Marked first, so a listener reacting to the removal already sees the device as gone. The
    // listeners are taken off in the same step as the call begins, so one being detached at
    // this moment is told false exactly once: here, or by whoever detaches it.
    removed.store (true);
    dispatch ([] (Listener& listener) { listener.connectionStateChanged (false); }, true);
    closeConnection();
}

//==============================================================================
bool HidDevice::isOpenAttemptDue (std::uint32_t nowMs) const noexcept
{
    // A wait of 0 means no failure yet, so the attempt is due at once. The signed difference
    // survives the counter's wrap: with the next attempt at 0xFFFFFFF0 and now at 0x10, the
    // difference is 0x20, so it is due.
    return openRetryWaitMs == 0 || (std::int32_t) (nowMs - nextOpenAttemptMs) >= 0;
}

void HidDevice::deferOpenAttempt (std::uint32_t nowMs, int firstWaitMs, int maxWaitMs) noexcept
{
    // With a first wait of 10 and a limit of 2000, the waits run 10, 20, 40, … 1280, then 2000
    // from there on.
    openRetryWaitMs = openRetryWaitMs == 0 ? firstWaitMs : std::min (openRetryWaitMs * 2, maxWaitMs);
    nextOpenAttemptMs = nowMs + (std::uint32_t) openRetryWaitMs;
}
} // namespace juce
