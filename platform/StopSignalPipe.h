#pragma once

#include <csignal>
#include <functional>

namespace juce::qv::platform
{
/** Hands the signals that ask an application to stop (SIGINT from a terminal's Ctrl+C, SIGTERM)
    to the message thread, which then stops as a window's close button does.

    A signal handler may only do async-signal-safe work: it writes one byte to a non-blocking pipe
    and returns. The message loop watches the pipe's reading end, drains it and makes the call it
    was given, once for any number of signals that came together. Signals that come before the
    loop runs (while the application starts) wait in the pipe.

    Thread contract: construct and destroy on the message thread, whose loop makes the call; one
    pipe at a time in a process (the handlers reach it through one process-wide descriptor). The
    destructor puts back the handlers that were installed before.
*/
class StopSignalPipe
{
public:
    static constexpr int handledSignals[] = { SIGINT, SIGTERM };

    explicit StopSignalPipe (std::function<void()> onStopRequested);
    ~StopSignalPipe();

    /** False when the pipe could not be made (no descriptors left); the signals then keep the
        handlers they had. */
    bool isListening() const noexcept { return readEnd >= 0; }

private:
    void drain();

    std::function<void()> onStop;
    int readEnd = -1, writeEnd = -1;
    struct sigaction previous[std::size (handledSignals)] {};

    StopSignalPipe (const StopSignalPipe&) = delete;
    StopSignalPipe& operator= (const StopSignalPipe&) = delete;
};
} // namespace juce::qv::platform
