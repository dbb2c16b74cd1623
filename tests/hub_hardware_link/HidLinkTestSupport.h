/*
 * Shared helpers for the link tests. RecordingListener logs under one mutex each report, the
 * thread it arrived on and each connection state, and answers through a settable respond function.
 * BlockingListener holds a report until the test releases it, so a test can catch a listener call
 * in progress. makeReport and replyWith build fixed-size reports and constant answers. Listeners
 * are called from device threads while the test thread reads them, so every getter hands back a
 * copy taken under the lock.
 */
#pragma once

#include "QvMessagePump.h"
#include "hub/hardware/link/HidDevice.h"
#include "platform/SimulatedHidBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qvtest
{
using juce::qv::platform::SimulatedHidBackend;
using juce::qv::platform::SimulatedHidUnit;
using Report = SimulatedHidUnit::Report;

constexpr std::uint16_t unitVendorId = SimulatedHidUnit::defaultVendorId;
constexpr std::uint16_t unitProductId = SimulatedHidUnit::defaultProductId;

/** A device listener that records what it is told and answers with what `reply` writes. */
class RecordingListener : public juce::HidDevice::Listener
{
public:
    /** Writes the answer to one report and sets the reply length (or leaves it). */
    std::function<void (const std::uint8_t* report, std::uint8_t* reply, int capacity, int& replyLength)>
        respond;

    // The record is taken under the lock, but respond runs after the lock is released, so it may
    // call the getters without deadlocking on the non-recursive mutex.
    void handleInputReport (const std::uint8_t* report,
                            int reportLength,
                            std::uint8_t* replyBuffer,
                            int replyCapacity,
                            int& replyLength) override
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            reports.emplace_back (report, report + reportLength);
            threads.push_back (std::this_thread::get_id());
        }

        // With no respond set, replyLength is left as the caller passed it.
        if (respond)
            respond (report, replyBuffer, replyCapacity, replyLength);
    }

    void connectionStateChanged (bool connected) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        states.push_back (connected);
    }

    std::vector<Report> getReports() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return reports;
    }

    std::size_t getNumReports() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return reports.size();
    }

    std::vector<bool> getStates() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return states;
    }

    std::vector<std::thread::id> getThreads() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return threads;
    }

private:
    mutable std::mutex lock;
    std::vector<Report> reports;
    std::vector<bool> states;
    std::vector<std::thread::id> threads;
};

/** Blocks inside its first report until released. */
struct BlockingListener : RecordingListener
{
    void handleInputReport (const std::uint8_t* report,
                            int length,
                            std::uint8_t* replyBuffer,
                            int capacity,
                            int& replyLength) override
    {
        {
            // This lock shadows the base one. entered is set and announced before waiting, so
            // waitUntilEntered wakes; released stays true once set, so later reports pass straight
            // through.
            std::unique_lock<std::mutex> guard (lock);
            entered = true;
            changed.notify_all();
            changed.wait (guard, [this] { return released; });
        }

        RecordingListener::handleInputReport (report, length, replyBuffer, capacity, replyLength);
        // Atomic because the test thread reads it while the device thread sets it.
        finished = true;
    }

    void release()
    {
        const std::lock_guard<std::mutex> guard (lock);
        released = true;
        changed.notify_all();
    }

    bool waitUntilEntered()
    {
        std::unique_lock<std::mutex> guard (lock);
        // Returns false if no report arrived within 5 seconds.
        return changed.wait_for (guard, std::chrono::seconds (5), [this] { return entered; });
    }

    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    std::atomic<bool> finished { false };
};

/** A report of `size` bytes (64 by default): the given leading bytes as far as they fit, zeros
    behind them. */
inline Report makeReport (std::initializer_list<std::uint8_t> leading, std::size_t size = 64)
{
    Report report (size, 0);
    // Leading bytes past size are dropped: makeReport ({ 1, 2, 3 }, 2) gives { 1, 2 }.
    std::copy_n (leading.begin(), std::min (leading.size(), size), report.begin());
    return report;
}

/** A reply writer that answers every report with `answer` (its size is the reply length). */
inline auto replyWith (Report answer)
{
    return [answer] (const std::uint8_t*, std::uint8_t* reply, int capacity, int& replyLength)
    {
        // Copies at most capacity bytes but still reports the full answer size, so an answer
        // longer than the capacity yields a reply length the device does not send.
        std::copy_n (answer.begin(), std::min ((int) answer.size(), capacity), reply);
        replyLength = (int) answer.size();
    };
}
} // namespace qvtest
