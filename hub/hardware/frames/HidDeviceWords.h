#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

/** The device words of a binding: a value handed between the thread that sets a parameter and
    the device thread. Both kinds offer the same operations:
    - store: replaces the value as a whole;
    - load: a consistent copy (may wait while a writer of the same word is busy);
    - tryLoad: a consistent copy or false, never waiting; the device thread uses this one;
    - reset: back to the initial value.
*/

/** An integer word: one atomic, initially -1 (all bits set). Nothing here waits. */
template <typename Int>
class HidAtomicWord
{
public:
    using Value = Int;
    static constexpr Int initialValue = -1;

    Int load() const noexcept { return word.load(); }

    bool tryLoad (Int& out) const noexcept
    {
        out = word.load();
        return true;
    }

    void store (Int value) noexcept { word.exchange (value); }
    void reset() noexcept { store (initialValue); }

private:
    std::atomic<Int> word { initialValue };
};

//==============================================================================
/** N bytes under a 64-bit sequence counter, initially zeros with the counter at 0.

    A writer claims the word by compare-and-swap of the counter from an even value to the odd
    one after it (waiting while another writer holds it), stores the bytes and releases the
    counter to the next even value. A reader takes the counter (even), copies the bytes and
    accepts the copy when the counter is unchanged. The bytes are atomics with release stores
    and acquire loads, so an accepted copy is never a mixture of two writes.

    Real-time contract: tryLoad gives up after maxReadAttempts and never waits, so a device
    thread that reads a word its writer is busy with loses nothing but a pass. Writers wait only
    for another writer of the same word; each word has one regular writer.
*/
template <size_t N>
class HidSeqBytes
{
public:
    using Value = std::array<char, N>;
    static constexpr int maxReadAttempts = 8;

    HidSeqBytes() noexcept
    {
        for (auto& b : bytes)
            b.store (0, std::memory_order_relaxed);
    }

    /** Holds the word as its writer while alive; the bytes change only through copyFrom. */
    class WriteScope
    {
    public:
        explicit WriteScope (HidSeqBytes& word) noexcept : owner (word)
        {
            auto current = owner.sequence.load (std::memory_order_relaxed);
            for (;;)
            {
                if ((current & 1u) == 0
                    && owner.sequence.compare_exchange_weak (current,
                                                             current + 1,
                                                             std::memory_order_acquire,
                                                             std::memory_order_relaxed))
                    break;

                std::this_thread::yield();
                current = owner.sequence.load (std::memory_order_relaxed);
            }
            claimed = current + 1;
        }

        ~WriteScope() { owner.sequence.store (claimed + 1, std::memory_order_release); }

        void copyFrom (const char* source) noexcept
        {
            for (size_t i = 0; i < N; ++i)
                owner.bytes[i].store (source[i], std::memory_order_release);
        }

        WriteScope (const WriteScope&) = delete;
        WriteScope& operator= (const WriteScope&) = delete;

    private:
        HidSeqBytes& owner;
        uint64_t claimed = 0;
    };

    bool tryLoad (Value& out) const noexcept
    {
        for (int attempt = 0; attempt < maxReadAttempts; ++attempt)
        {
            const auto before = sequence.load (std::memory_order_acquire);
            if ((before & 1u) != 0)
                continue;

            // Acquire loads keep the second counter read behind the copy.
            for (size_t i = 0; i < N; ++i)
                out[i] = bytes[i].load (std::memory_order_acquire);

            if (sequence.load (std::memory_order_relaxed) == before)
                return true;
        }
        return false;
    }

    Value load() const noexcept
    {
        Value out;
        while (! tryLoad (out))
            std::this_thread::yield();
        return out;
    }

    void store (const Value& value) noexcept
    {
        WriteScope scope (*this);
        scope.copyFrom (value.data());
    }

    void reset() noexcept { store (Value {}); }

private:
    std::atomic<uint64_t> sequence { 0 };
    std::array<std::atomic<char>, N> bytes;
};
