#pragma once

#include "QvParamsManager.h"

#include <atomic>

namespace juce
{
/** Hands a value for one non-automatable parameter from any thread to the message thread.

    Thread contract: setValue may be called from any thread, the audio thread included; it only
    spins on a one-byte flag that guards a few instructions on either side, and posts the
    asynchronous update. Both critical sections are a swap: the value is copied before the flag is
    taken and the replaced value is released after it is dropped.
    handleAsyncUpdate runs on the message thread and sets the parameter only when the newest value
    differs from the current one; listeners therefore always run on the message thread. Several
    hand-overs before the message thread runs collapse into one delivery of the newest value.
*/
class ThreadBarierNonAutomatableParameter : public AsyncUpdater
{
public:
    ThreadBarierNonAutomatableParameter (QvParamsManager* manager, int paramIndex);
    /** Cancels a pending delivery. */
    ~ThreadBarierNonAutomatableParameter() override;

    void setValue (const var& value);

    void handleAsyncUpdate() override;

    int getParamIndex() const noexcept { return paramIndex; }

private:
    void acquire() noexcept;
    void release() noexcept;

    QvParamsManager* manager = nullptr;
    int paramIndex = 0;
    std::atomic<uint8> busy { 0 };
    var pending; // guarded by busy
    bool hasPending = false; // guarded by busy

    JUCE_DECLARE_NON_COPYABLE (ThreadBarierNonAutomatableParameter)
};

} // namespace juce
