#pragma once

#include "platform/HidBackend.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace juce
{
/** One matched USB HID device: its identity (the system's path), its state, the listeners that
    receive its traffic and, while open, its connection.

    States: closed -> open requested (someone wants it: identification or a listener to attach)
    -> open (listeners told connected; input reports reach them) -> close requested (the next
    device pass tells the listeners and closes it) -> closed. The state is only ever changed by
    atomic exchange or compare-and-swap, so both threads may move it.

    An input report reaches the listeners only while the device is open and only when its length
    is the device's input report size; every listener writes into one reply buffer of the output
    report size, and the reply goes out when its length ends between 1 and that size.

    Thread contract: state, connection identifier and listener list from any thread; the list is
    guarded by a lock that is never held while a listener runs. removeListener returns only after
    a dispatch in progress on another thread has ended, so the removed listener gets no call once
    it returns. open, close, readAndDispatch, deliverInputReport and notifyConnectionState run on
    the device thread only; a device record is shared, so whoever still holds it after its
    removal reads a record marked removed, never a deleted one.
*/
class HidDevice
{
public:
    enum State : int
    {
        closed = 0,
        openRequested = 1,
        open = 2,
        closeRequested = 3
    };

    static constexpr std::int64_t unknownConnectionId = -1;

    /** Receives one device's traffic. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Device thread: one input report of exactly `reportLength` bytes (byte 0 is the unit's
            report identifier). To answer, write at most `replyCapacity` bytes into `reply` and
            set `replyLength`. All listeners of the device share the buffer (zeroed for each
            report) and the length (-1 at first), so a later listener overwrites an earlier
            answer; a length left at -1 or set to 0 sends nothing, and one above the capacity is
            dropped. */
        virtual void handleInputReport (const std::uint8_t* report,
                                        int reportLength,
                                        std::uint8_t* reply,
                                        int replyCapacity,
                                        int& replyLength) = 0;

        /** True once the device is open for this listener; false when it closes, goes away, or
            the listener is detached. Device thread, or the thread that detaches it. */
        virtual void connectionStateChanged (bool connected) { ignoreUnused (connected); }
    };

    enum class OpenResult
    {
        opened,
        refused,
        noReportSizes,
        wrongReportSizes
    };

    explicit HidDevice (std::string systemPath);
    ~HidDevice();

    const std::string& getPath() const noexcept { return path; }

    //==============================================================================
    int getState() const noexcept { return state.load(); }
    int exchangeState (int newState) noexcept { return state.exchange (newState); }
    bool compareAndSetState (int expected, int desired) noexcept;

    /** Asks for the device to close: open becomes close requested, and open requested goes back
        to closed, since nobody was told of an opening yet. Other states stay. */
    void requestClose() noexcept;

    /** -1 until read from the unit; then 0 to 4294967295. */
    std::int64_t getConnectionId() const noexcept { return connectionId.load(); }
    void setConnectionId (std::int64_t id) noexcept { connectionId.store (id); }

    bool isRemoved() const noexcept { return removed.load(); }

    //==============================================================================
    /** Appends the listener unless it is there already. */
    void addListener (Listener* listener);

    /** Removes every occurrence and waits for a dispatch in progress on another thread. Returns
        false when the listener was not listed (never, or taken off by the device's removal,
        whose call of connectionStateChanged (false) has then ended too). */
    bool removeListener (Listener* listener);

    bool hasListener (Listener* listener) const;
    int getNumListeners() const;

    //==============================================================================
    // Device thread

    /** Opens the device through the backend and takes its report sizes; a device that does not
        declare them, or declares other sizes than `requiredReportSize` (when above 0), is closed
        again. */
    OpenResult openConnection (qv::platform::HidBackend& backend, int requiredReportSize);
    void closeConnection();
    bool hasConnection() const noexcept { return connection != nullptr; }

    std::int64_t getMaxInputReportSize() const noexcept { return maxInputReportSize; }
    std::int64_t getMaxOutputReportSize() const noexcept { return maxOutputReportSize; }

    /** Waits up to timeoutMs for one input report and delivers it; returns what the read
        returned (bytes, 0 for none, -1 when the device failed). */
    int readAndDispatch (int timeoutMs);

    /** Hands one input report to the listeners and sends their reply. Reports of another length
        than the input report size, and reports of a device that is not open, are dropped. */
    void deliverInputReport (const std::uint8_t* report, int reportLength);

    void notifyConnectionState (bool connected);

    /** The device went away: marks it removed, takes every listener off and tells them false. */
    void remove();

    /** Open retries: the earliest time of the next attempt, doubling the wait up to a limit. */
    bool isOpenAttemptDue (std::uint32_t nowMs) const noexcept;
    void deferOpenAttempt (std::uint32_t nowMs, int firstWaitMs, int maxWaitMs) noexcept;
    void resetOpenAttempts() noexcept { openRetryWaitMs = 0; }

private:
    template <typename Call>
    void dispatch (Call&& call, bool detachAll = false);

    const std::string path;
    std::atomic<int> state { closed };
    std::atomic<std::int64_t> connectionId { unknownConnectionId };
    std::atomic<bool> removed { false };

    mutable std::mutex listenerLock;
    std::condition_variable dispatchEnded;
    std::vector<Listener*> listeners; // guarded by listenerLock
    bool dispatching = false; // guarded by listenerLock
    std::uint64_t dispatchSerial = 0; // guarded by listenerLock
    std::thread::id dispatchThread; // guarded by listenerLock
    std::vector<Listener*> dispatchSnapshot; // device thread

    std::unique_ptr<qv::platform::HidConnection> connection;
    std::int64_t maxInputReportSize = 0;
    std::int64_t maxOutputReportSize = 0;
    std::vector<std::uint8_t> inputBuffer;
    std::vector<std::uint8_t> replyBuffer;
    std::uint32_t nextOpenAttemptMs = 0;
    int openRetryWaitMs = 0;

    JUCE_DECLARE_NON_COPYABLE (HidDevice)
};
} // namespace juce
