#include "MWakeEvent.h"

#include <cerrno>
#include <ctime>

namespace juce::qv::dsp_meter
{
MWakeEvent::MWakeEvent() noexcept { sem_init (&semaphore, 0, 0); }

MWakeEvent::~MWakeEvent() { sem_destroy (&semaphore); }

void MWakeEvent::signal() noexcept
{
    // Keep at most one pending signal; a lost race here only leaves one extra, which the
    // waiter drains.
    int value = 0;
    if (sem_getvalue (&semaphore, &value) == 0 && value > 0)
        return;
    sem_post (&semaphore);
}

bool MWakeEvent::wait (int timeoutMs) noexcept
{
    bool signalled = false;

    if (timeoutMs < 0)
    {
        while (sem_wait (&semaphore) != 0 && errno == EINTR)
        {
        }
        signalled = true;
    }
    else
    {
        timespec deadline {};
        clock_gettime (CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += timeoutMs / 1000;
        deadline.tv_nsec += (long) (timeoutMs % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L)
        {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }

        for (;;)
        {
            if (sem_clockwait (&semaphore, CLOCK_MONOTONIC, &deadline) == 0)
            {
                signalled = true;
                break;
            }
            if (errno != EINTR)
                break;
        }
    }

    // Auto-reset: signals that piled up while this thread was busy count as one.
    while (sem_trywait (&semaphore) == 0)
    {
    }

    return signalled;
}
} // namespace juce::qv::dsp_meter
