#include "StopSignalPipe.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace juce::qv::platform
{
namespace
{
    // The handler's only way to the pipe: a lock-free atomic is safe to read in a signal handler.
    std::atomic<int> signalWriteEnd { -1 };
    static_assert (std::atomic<int>::is_always_lock_free);

    void onStopSignal (int)
    {
        const auto savedErrno = errno;
        const char byte = 1;
        // a full pipe already holds a request: the byte that does not fit is not needed
        [[maybe_unused]] const auto written = ::write (signalWriteEnd.load(), &byte, 1);
        errno = savedErrno;
    }
} // namespace

StopSignalPipe::StopSignalPipe (std::function<void()> onStopRequested) : onStop (std::move (onStopRequested))
{
    jassert (signalWriteEnd.load() < 0);

    int ends[2];
    if (::pipe2 (ends, O_NONBLOCK | O_CLOEXEC) != 0)
        return;

    readEnd = ends[0];
    writeEnd = ends[1];
    signalWriteEnd.store (writeEnd);

    LinuxEventLoop::registerFdCallback (
        readEnd,
        [this] (int) { drain(); },
        POLLIN);

    struct sigaction action
    {
    };
    action.sa_handler = onStopSignal;
    sigemptyset (&action.sa_mask);
    // other threads' blocking calls go on rather than fail with EINTR
    action.sa_flags = SA_RESTART;

    for (size_t i = 0; i < std::size (handledSignals); ++i)
        ::sigaction (handledSignals[i], &action, &previous[i]);
}

StopSignalPipe::~StopSignalPipe()
{
    if (readEnd < 0)
        return;

    for (size_t i = 0; i < std::size (handledSignals); ++i)
        ::sigaction (handledSignals[i], &previous[i], nullptr);

    LinuxEventLoop::unregisterFdCallback (readEnd);
    signalWriteEnd.store (-1);
    ::close (readEnd);
    ::close (writeEnd);
}

void StopSignalPipe::drain()
{
    char bytes[64];
    while (::read (readEnd, bytes, sizeof (bytes)) > 0)
    {
    }

    if (onStop != nullptr)
        onStop();
}
} // namespace juce::qv::platform
