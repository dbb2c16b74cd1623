#pragma once

#include <semaphore.h>

namespace juce::qv::dsp_meter
{
/** Auto-resetting event that the audio thread can signal without taking a lock.

    signal() is a semaphore post: an atomic operation, plus a futex wake only when a thread
    is waiting. A signal sent while nobody waits is remembered (at most one) and ends the next
    wait at once. One thread waits; any thread signals.
*/
class MWakeEvent
{
public:
    MWakeEvent() noexcept;
    ~MWakeEvent();

    MWakeEvent (const MWakeEvent&) = delete;
    MWakeEvent& operator= (const MWakeEvent&) = delete;

    void signal() noexcept;

    /** Waits until signalled or timeoutMs have passed (forever when negative); true when
        signalled. */
    bool wait (int timeoutMs) noexcept;

private:
    sem_t semaphore;
};
} // namespace juce::qv::dsp_meter
