/*
 * Drives the pass loop: setEnabled starts or wakes the thread, run alternates takeWork, a runPass
 * under the pass lock and a timed wait, and stopPasses ends it.
 */
#include "MPassThread.h"

namespace juce::qv::dsp_meter
{
MPassThreadBase::MPassThreadBase (const juce::String& name, const MClock& clockToUse)
    : juce::Thread (name), clock (&clockToUse)
{
}

MPassThreadBase::~MPassThreadBase()
{
    // The derived class should have stopped the loop while its overrides still existed.
    jassert (! isThreadRunning());
    stopPasses (2000);
}

void MPassThreadBase::stopPasses (int timeoutMs)
{
    if (! isThreadRunning())
        return;

    // The exit flag is set before the wake, so a thread woken from its sleep sees it at the top of
    // the loop rather than sleeping again.
    signalThreadShouldExit();
    wakeEvent.signal();
    stopThread (timeoutMs);
}

void MPassThreadBase::setEnabled (bool shouldBeEnabled)
{
    enabled.store (shouldBeEnabled);

    if (shouldBeEnabled)
        startOrWake();
    else if (juce::Thread::getCurrentThreadId() != getThreadId())
        const std::lock_guard<std::mutex> waitForPass (passLock);
}

void MPassThreadBase::startOrWake()
{
    if (isThreadRunning())
    {
        wakeEvent.signal();
        return;
    }

    // Starting twice is harmless: juce::Thread starts once under its own lock.
    aboutToStart();
    startThread (juce::Thread::Priority::normal);
}

void MPassThreadBase::run()
{
    double last = clock->now() - restartSeconds;

    while (! threadShouldExit())
    {
        if (! takeWork() || ! enabled.load())
        {
            waitingIdle.store (true);
            idle.store (true);
            wakeEvent.wait (-1);
            idle.store (false);
            last = clock->now() - restartSeconds;
            wokeFromSleep (last);
            continue;
        }

        Pass pass;
        {
            const std::lock_guard<std::mutex> lock (passLock);
            // Checked again under the lock: once setEnabled (false) has stored false and taken
            // this lock, no new pass can begin.
            if (! enabled.load())
                continue;

            pass = runPass (last);
            passCount.fetch_add (1);
        }

        lastWaitMs.store (pass.waitMs);
        waitingIdle.store (pass.idleWait);
        wakeEvent.wait (pass.waitMs);
        last = pass.time;
    }
}
} // namespace juce::qv::dsp_meter
