/*
 * Plays the device side of a simulated meter unit. The test-facing send methods build input
 * reports and queue them in pending, and the backend's connection takes them back one per read;
 * each write is recorded, and a status report rewrites the settings. Every member takes the one
 * mutex, and inputArrived wakes a blocked read when a report is queued, the unit is unplugged or
 * the poll interval changes. tryOpen starts a numbered session, and close, read and write act only
 * for the current one, so a connection kept past an unplug and replug cannot reach the new
 * session.
 */
#include "SimulatedHidUnit.h"

#include "MonotonicClock.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace juce::qv::platform
{
namespace
{
    // Millisecond timestamps for the automatic poll; lastAutoPollMs holds values of this clock,
    // and only differences between them are used.
    std::int64_t nowMs() { return (std::int64_t) MonotonicClock::nowMillisecondsHiRes(); }
} // namespace

bool SimulatedHidUnit::Settings::operator== (const Settings& other) const noexcept
{
    return leftScreenType == other.leftScreenType && rightScreenType == other.rightScreenType
           && brightness == other.brightness && systemByte == other.systemByte;
}

SimulatedHidUnit::SimulatedHidUnit (std::uint32_t id, std::uint16_t vendor, std::uint16_t product)
    : connectionId (id), vendorId (vendor), productId (product)
{
}

// Bytes 5 to 8 and 13 to 63 stay zero. The identifier goes out low byte first: 0x01020304 gives
// bytes 9 to 12 as 04 03 02 01.
SimulatedHidUnit::Report SimulatedHidUnit::makeStatusPoll (std::uint32_t id, const Settings& s)
{
    Report poll ((size_t) reportSize, 0);
    poll[0] = statusReportId;
    poll[1] = s.leftScreenType;
    poll[2] = s.rightScreenType;
    poll[3] = s.brightness;
    poll[4] = s.systemByte;

    for (int b = 0; b < 4; ++b)
        poll[(size_t) (9 + b)] = (std::uint8_t) (id >> (8 * b));

    return poll;
}

SimulatedHidUnit::Report SimulatedHidUnit::statusPollLocked() const
{
    return makeStatusPoll (connectionId, settings);
}

// The caller holds the lock. While not open the report is dropped, so nothing sent between
// sessions is waiting when the next one opens.
bool SimulatedHidUnit::queueLocked (Report report)
{
    if (! open)
        return false;

    pending.push_back (std::move (report));
    inputArrived.notify_all();
    return true;
}

bool SimulatedHidUnit::sendStatusPoll()
{
    const std::lock_guard<std::mutex> guard (lock);
    return queueLocked (statusPollLocked());
}

bool SimulatedHidUnit::sendMessage (const std::vector<std::uint8_t>& payload)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (! open)
        return false;

    // Part p is a full report with identifier 112 + p, byte 1 zero and payload bytes from 62 * p
    // placed from byte 2. A 100-byte payload fills part 0 with 62 bytes and part 1 with 38 bytes
    // then zeros, and leaves part 2 all zeros; bytes past 186 are never copied.
    for (int part = 0; part < numMessageParts; ++part)
    {
        Report report ((size_t) reportSize, 0);
        report[0] = (std::uint8_t) (firstMessagePartId + part);

        const auto from = (size_t) (part * messagePartPayloadBytes);
        if (from < payload.size())
        {
            const auto count = std::min (payload.size() - from, (size_t) messagePartPayloadBytes);
            std::memcpy (report.data() + 2, payload.data() + from, count);
        }

        // open was checked under this same lock, so queueLocked cannot refuse here.
        queueLocked (std::move (report));
    }

    return true;
}

bool SimulatedHidUnit::sendReport (Report report)
{
    const std::lock_guard<std::mutex> guard (lock);
    return queueLocked (std::move (report));
}

std::vector<SimulatedHidUnit::Report> SimulatedHidUnit::getOutputReports() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return received;
}

std::size_t SimulatedHidUnit::getNumOutputReports() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return received.size();
}

void SimulatedHidUnit::clearOutputReports()
{
    const std::lock_guard<std::mutex> guard (lock);
    received.clear();
}

SimulatedHidUnit::Settings SimulatedHidUnit::getSettings() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return settings;
}

bool SimulatedHidUnit::isOpen() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return open;
}

int SimulatedHidUnit::getOpenCount() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return openCount;
}

int SimulatedHidUnit::getOpenAttempts() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return openAttempts;
}

std::size_t SimulatedHidUnit::getNumPendingReports() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return pending.size();
}

void SimulatedHidUnit::setSettings (const Settings& newSettings)
{
    const std::lock_guard<std::mutex> guard (lock);
    settings = newSettings;
}

void SimulatedHidUnit::setReportSizes (int maxInputReportSize, int maxOutputReportSize)
{
    const std::lock_guard<std::mutex> guard (lock);
    declaredInputSize = maxInputReportSize;
    declaredOutputSize = maxOutputReportSize;
}

void SimulatedHidUnit::refuseOpens (int count)
{
    const std::lock_guard<std::mutex> guard (lock);
    // A negative count refuses nothing.
    opensToRefuse = std::max (0, count);
}

void SimulatedHidUnit::setAutoPollIntervalMs (int intervalMs)
{
    const std::lock_guard<std::mutex> guard (lock);
    // A negative interval turns polling off. The notify wakes a read sleeping toward a wake time
    // from the old interval so it works out a new one.
    autoPollIntervalMs = std::max (0, intervalMs);
    inputArrived.notify_all();
}

void SimulatedHidUnit::setListedTwice (bool twice)
{
    const std::lock_guard<std::mutex> guard (lock);
    listedTwice = twice;
}

//==============================================================================
void SimulatedHidUnit::plug (std::string newPath)
{
    const std::lock_guard<std::mutex> guard (lock);
    path = std::move (newPath);
    plugged = true;
}

// Clearing open and pending loses unread reports, and the notify makes a blocked read see the
// closed session and return -1. The path stays until the next plug gives a new one.
void SimulatedHidUnit::unplug()
{
    const std::lock_guard<std::mutex> guard (lock);
    plugged = false;
    open = false;
    pending.clear();
    inputArrived.notify_all();
}

std::string SimulatedHidUnit::getPath() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return path;
}

int SimulatedHidUnit::getListings() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return listedTwice ? 2 : 1;
}

// Every attempt is counted, refused or not. An open fails while unplugged, while already open (one
// connection at a time) or while refusals remain. Success restarts the poll clock, so the first
// automatic poll comes one interval after opening, and returns a session number from 1 up.
int SimulatedHidUnit::tryOpen()
{
    const std::lock_guard<std::mutex> guard (lock);
    ++openAttempts;

    if (! plugged || open)
        return 0;

    if (opensToRefuse > 0)
    {
        --opensToRefuse;
        return 0;
    }

    open = true;
    ++openCount;
    lastAutoPollMs = nowMs();
    return ++currentSession;
}

// A close from an older session is ignored so it cannot shut a newer connection.
void SimulatedHidUnit::close (int session)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (session != currentSession)
        return;

    open = false;
    pending.clear();
}

void SimulatedHidUnit::getReportSizes (int& input, int& output) const
{
    const std::lock_guard<std::mutex> guard (lock);
    input = declaredInputSize;
    output = declaredOutputSize;
}

// Returns the bytes copied; 0 on timeout, and also for a null or empty buffer or an empty report,
// which is still consumed; -1 once the session is no longer open. A report longer than capacity is
// cut and its rest is lost.
int SimulatedHidUnit::read (int session, std::uint8_t* buffer, int capacity, int timeoutMs)
{
    std::unique_lock<std::mutex> guard (lock);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds (std::max (0, timeoutMs));

    for (;;)
    {
        if (! isOpenLocked (session))
            return -1;

        // A poll is made only when nothing is pending, so polls never pile up. With interval 10
        // and the last poll at 1000, a read at 1012 queues one and moves the last poll to 1012.
        if (pending.empty() && autoPollIntervalMs > 0 && nowMs() - lastAutoPollMs >= autoPollIntervalMs)
        {
            lastAutoPollMs = nowMs();
            pending.push_back (statusPollLocked());
        }

        if (! pending.empty())
        {
            auto report = std::move (pending.front());
            pending.pop_front();

            if (buffer == nullptr || capacity <= 0 || report.empty())
                return 0;

            const auto count = std::min ((size_t) capacity, report.size());
            std::memcpy (buffer, report.data(), count);
            return (int) count;
        }

        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return 0;

        // Sleeps until the deadline or the next poll due, whichever is first: last poll 1000,
        // interval 10, now 1004 wakes 6 ms later. Any wake, notified or spurious, loops back and
        // checks everything again.
        auto wakeAt = deadline;
        if (autoPollIntervalMs > 0)
            wakeAt =
                std::min (wakeAt,
                          now + std::chrono::milliseconds (lastAutoPollMs + autoPollIntervalMs - nowMs()));

        inputArrived.wait_until (guard, wakeAt);
    }
}

bool SimulatedHidUnit::write (int session, const std::uint8_t* data, int length)
{
    const std::lock_guard<std::mutex> guard (lock);

    // A refused write is not recorded.
    if (! isOpenLocked (session) || data == nullptr || length <= 0)
        return false;

    received.emplace_back (data, data + length);

    // Only a status report of at least 5 bytes replaces all four settings; a shorter one is just
    // recorded.
    if (data[0] == statusReportId && length >= 5)
        settings = { data[1], data[2], data[3], data[4] };

    return true;
}
} // namespace juce::qv::platform
