#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <pthread.h>
#include <thread>
#include <type_traits>
#include <utility>

namespace juce::qv::dsp_meter
{
/** Identifier of a reading thread: the pthread handle, never 0 for a live thread. */
using ReaderThreadId = std::uint64_t;

inline ReaderThreadId currentReaderThreadId() noexcept { return (ReaderThreadId) pthread_self(); }

/** The identifier of a std::thread::id, equal to what that thread's currentReaderThreadId()
    returns (libstdc++ keeps the pthread handle in it). */
inline ReaderThreadId toReaderThreadId (std::thread::id id) noexcept
{
    static_assert (sizeof (std::thread::id) == sizeof (pthread_t), "thread::id must wrap pthread_t");
    pthread_t handle {};
    std::memcpy (&handle, &id, sizeof (handle));
    return (ReaderThreadId) handle;
}

/** Copies a whole record, e.g. into a publish slot. Records whose plain assignment keeps the
    destination's size (band arrays) overload it to take the source's size too. */
template <typename Record>
void copyWholeRecord (Record& to, const Record& from) noexcept
{
    to = from;
}

/** Four-slot publish buffer of one meter result, with two registered reader threads.

    One writer (the worker, or a node-fed updater's reader thread) publishes whole records;
    any number of readers copy the newest one without ever blocking the writer, and two
    registered readers get a blend of their previous snapshot and the newest record.

    Protocol: the writer publishes through a ScopedWrite, which claims a slot other than the
    latest by compare-and-swap of its flag 0 -> -1 and, once filled, releases the flag to 0,
    then stores the latest index and increments the update counter. A reader raises the latest slot's flag by
    compare-and-swap (retrying while it is -1) and lowers it when its copy is done. The
    publish time travels inside the slot, so a reader always pairs a record with its own time.

    Real-time contract: nothing here allocates, locks or waits; the writer never spins, a
    reader spins only across a slot hand-over.
*/
template <typename Record>
class MPublishBuffer
{
public:
    static constexpr int numSlots = 4;
    static constexpr int numReaders = 2;
    /** A registered reader starts (and restarts) this far in the past, so its first blend
        reaches the newest record quickly. */
    static constexpr double readerStartOffsetSeconds = 0.016;

    struct Slot
    {
        Record record;
        double time = 0.0;
    };

    struct ReaderState
    {
        Record previous;
        double previousTime = 0.0;
        int seenCount = -1;
        std::uint32_t generationSeen = 0;
    };

    MPublishBuffer (const Record& initial, double now)
        : readers (makeArray<ReaderState> (ReaderState { initial, now - readerStartOffsetSeconds, -1, 0 },
                                           std::make_index_sequence<numReaders>()))
        , slots (makeArray<Slot> (Slot { initial, now }, std::make_index_sequence<numSlots>()))
    {
        for (auto& f : slotFlags)
            f.store (0);
        for (auto& r : readerThread)
            r.store (0);
        generationTime.store (now);
    }

    //==============================================================================
    // Writer side (one thread at a time).

    /** One publish, held for a scope: the constructor claims a slot other than the latest
        (compare-and-swap of its flag 0 -> -1), the writer fills record() and gives the publish
        time with setTime(), and the destructor releases the slot with that time and makes it
        the newest. When readers hold all three other slots the scope is empty (false) and
        publishes nothing. Move-only; writer thread only; never allocates or waits. */
    class [[nodiscard]] ScopedWrite
    {
    public:
        explicit ScopedWrite (MPublishBuffer& target) noexcept : buffer (&target), slot (target.claimSlot())
        {
        }

        ScopedWrite (ScopedWrite&& other) noexcept
            : buffer (other.buffer), slot (std::exchange (other.slot, -1)), time (other.time)
        {
        }

        ScopedWrite (const ScopedWrite&) = delete;
        ScopedWrite& operator= (const ScopedWrite&) = delete;
        ScopedWrite& operator= (ScopedWrite&&) = delete;

        ~ScopedWrite()
        {
            if (slot >= 0)
                buffer->release (slot, time);
        }

        explicit operator bool() const noexcept { return slot >= 0; }

        /** The claimed slot's record; only while the scope holds a slot. */
        Record& record() noexcept { return buffer->slots[(size_t) slot].record; }

        /** The publish time the slot is released with. */
        void setTime (double publishTime) noexcept { time = publishTime; }

    private:
        MPublishBuffer* buffer;
        int slot;
        double time = 0.0;
    };

    ScopedWrite write() noexcept { return ScopedWrite (*this); }

    /** Publishes a whole record in one step; false when no slot was free. */
    bool publishRecord (const Record& record, double publishTime) noexcept
    {
        auto scope = write();
        if (! scope)
            return false;
        copyWholeRecord (scope.record(), record);
        scope.setTime (publishTime);
        return true;
    }

    /** Makes every registered reader drop its blend history at its next read: its previous
        snapshot becomes the newest record and its previous time now - 0.016 s. Used after a
        prepare or a reset, without touching state that belongs to the reader threads. */
    void restartReaders (double now) noexcept
    {
        generationTime.store (now);
        generation.fetch_add (1, std::memory_order_acq_rel);
    }

    //==============================================================================
    // Reader registration.

    /** Claims reader slot A, or B when A holds another thread; true when the thread is (or
        already was) registered. */
    bool registerReader (ReaderThreadId id) noexcept
    {
        if (id == 0)
            return false;
        for (auto& r : readerThread)
        {
            ReaderThreadId expected = 0;
            if (r.compare_exchange_strong (expected, id) || expected == id)
                return true;
        }
        return false;
    }

    /** Frees slot A when it holds the thread, else slot B when it does. */
    void unregisterReader (ReaderThreadId id) noexcept
    {
        for (auto& r : readerThread)
        {
            ReaderThreadId expected = id;
            if (id != 0 && r.compare_exchange_strong (expected, 0))
                return;
        }
    }

    /** 0 or 1 for a registered thread, -1 otherwise. */
    int readerIndex (ReaderThreadId id) const noexcept
    {
        for (int i = 0; i < numReaders; ++i)
            if (id != 0 && readerThread[(size_t) i].load (std::memory_order_acquire) == id)
                return i;
        return -1;
    }

    ReaderThreadId getReaderThread (int index) const noexcept { return readerThread[(size_t) index].load(); }

    //==============================================================================
    // Reading (any thread).

    /** Copies the newest record; a registered caller gets interpolate (previous, previousTime,
        current, currentTime, out, now) applied with its own snapshot instead. Returns the
        publish time of the record read. */
    template <typename Interpolate>
    double read (Record& out, double now, Interpolate&& interpolate) noexcept
    {
        const int readerIndexOfCaller = readerIndex (currentReaderThreadId());
        const int seen = updateCount.load();
        const int slot = acquireLatest();
        const auto& current = slots[(size_t) slot];

        if (readerIndexOfCaller < 0)
        {
            out = current.record;
        }
        else
        {
            auto& reader = readers[(size_t) readerIndexOfCaller];
            const auto gen = generation.load (std::memory_order_acquire);
            if (gen != reader.generationSeen)
            {
                reader.generationSeen = gen;
                reader.previous = current.record;
                reader.previousTime = generationTime.load() - readerStartOffsetSeconds;
            }
            interpolate (reader.previous, reader.previousTime, current.record, current.time, out, now);
            reader.seenCount = seen;
        }

        const double time = current.time;
        slotFlags[(size_t) slot].fetch_sub (1);
        return time;
    }

    /** read() with a response's interpolate as the registered reader's blend. */
    template <typename Response>
    double readThrough (Response& response, Record& out, double now) noexcept
    {
        return read (out,
                     now,
                     [&response] (Record& previous,
                                  double& previousTime,
                                  const Record& current,
                                  const double& currentTime,
                                  Record& o,
                                  double t)
                     { response.interpolate (previous, previousTime, current, currentTime, o, t); });
    }

    /** Copies the newest record and its time, never blended. */
    double readLatest (Record& out) noexcept
    {
        const int slot = acquireLatest();
        out = slots[(size_t) slot].record;
        const double time = slots[(size_t) slot].time;
        slotFlags[(size_t) slot].fetch_sub (1);
        return time;
    }

    int getUpdateCount() const noexcept { return updateCount.load(); }
    int getLatestSlot() const noexcept { return latestSlot.load (std::memory_order_acquire); }
    int getSlotFlag (int slot) const noexcept { return slotFlags[(size_t) slot].load(); }

    /** updateCount as the registered reader saw it when its last read began; -1 before. Only
        meaningful on that reader's own thread. */
    int getReaderSeenCount (int index) const noexcept { return readers[(size_t) index].seenCount; }

    /** Raises the reference count of the newest slot; the caller must release it again.

        The slot must still be the newest once the reference is held: a reader delayed
        between its load of latestSlot and its compare-and-swap could otherwise take a slot
        that was just refilled but not yet named latest, and its next read would go back by
        one result. */
    int acquireLatest() noexcept
    {
        for (;;)
        {
            const int slot = latestSlot.load (std::memory_order_acquire);
            int flag = slotFlags[(size_t) slot].load (std::memory_order_acquire);
            if (flag < 0)
                continue;
            if (! slotFlags[(size_t) slot].compare_exchange_strong (flag, flag + 1))
                continue;
            if (latestSlot.load (std::memory_order_acquire) == slot)
                return slot;
            slotFlags[(size_t) slot].fetch_sub (1);
        }
    }

    void releaseAcquired (int slot) noexcept { slotFlags[(size_t) slot].fetch_sub (1); }
    const Slot& acquiredSlot (int slot) const noexcept { return slots[(size_t) slot]; }

private:
    // Claims a slot other than the latest; -1 when all three are held by readers.
    int claimSlot() noexcept
    {
        const int latest = latestSlot.load (std::memory_order_acquire);
        for (int i = 0; i < numSlots; ++i)
        {
            if (i == latest)
                continue;
            int expected = 0;
            if (slotFlags[(size_t) i].compare_exchange_strong (expected, -1))
                return i;
        }
        return -1;
    }

    // Stamps a claimed slot and makes it the newest.
    void release (int slot, double publishTime) noexcept
    {
        slots[(size_t) slot].time = publishTime;
        slotFlags[(size_t) slot].store (0, std::memory_order_release);
        latestSlot.store (slot, std::memory_order_release);
        updateCount.fetch_add (1);
    }

    // Copy-constructs every element, so records whose assignment keeps the destination's size
    // start out whole.
    template <typename T, std::size_t... I>
    static std::array<T, sizeof...(I)> makeArray (const T& value, std::index_sequence<I...>)
    {
        return { { ((void) I, value)... } };
    }

    std::array<std::atomic<int>, numSlots> slotFlags {};
    std::atomic<int> latestSlot { 0 };
    std::atomic<int> updateCount { 0 };
    std::array<std::atomic<ReaderThreadId>, numReaders> readerThread {};
    std::atomic<std::uint32_t> generation { 0 };
    std::atomic<double> generationTime { 0.0 };
    std::array<ReaderState, numReaders> readers;
    std::array<Slot, numSlots> slots;
};
} // namespace juce::qv::dsp_meter
