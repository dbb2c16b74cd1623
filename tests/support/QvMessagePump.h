#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace qvtest
{
// Runs the message loop until the predicate holds or the time-out passes; returns the predicate.
// The time-out only guards against a hang: tests wait on a condition, never on a duration.
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    return true;
}

// Delivers every message already posted (and those they post in turn, up to a bound).
inline void pumpPending()
{
    for (int i = 0; i < 8; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}
} // namespace qvtest
