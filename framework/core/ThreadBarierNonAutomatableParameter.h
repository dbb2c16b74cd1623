#pragma once

#include "QvParamsManager.h"
#include "RealtimeDelivery.h"

#include <atomic>
#include <memory>

namespace juce
{
/** Hands a value for one non-automatable parameter from any thread to the message thread.

    Thread contract: setValue may be called from any thread except the audio thread; it only spins
    on a one-byte flag that guards a few instructions on either side, and posts the asynchronous
    update (which locks the message queue and may allocate). Both critical sections are a swap: the
    value is copied before the flag is taken and the replaced value is released after it is dropped.

    The audio thread uses setValueFromAudioThread instead, on a barrier built with a real-time
    hand-over: it stores the value and a flag (two atomic stores, no lock, allocation or system
    call), and one message-thread timer shared by every such barrier of the process delivers it
    within 20 ms.

    Deliveries run on the message thread and set the parameter only when the newest value differs
    from the current one; listeners therefore always run on the message thread. Several hand-overs
    before a delivery collapse into one delivery of the newest value; the newest value is never
    lost. A barrier is fed through one of the two paths, not both.
*/
class ThreadBarierNonAutomatableParameter
    : public AsyncUpdater
    , private RealtimeDelivery::Target
{
public:
    enum class RealtimeHandOver
    {
        no,
        yes
    };

    ThreadBarierNonAutomatableParameter (QvParamsManager* manager,
                                         int paramIndex,
                                         RealtimeHandOver realtime = RealtimeHandOver::no);
    /** Cancels a pending delivery; a real-time value not yet delivered is dropped. */
    ~ThreadBarierNonAutomatableParameter() override;

    void setValue (const var& value);

    /** Audio thread, on a barrier built with RealtimeHandOver::yes (ignored otherwise). */
    void setValueFromAudioThread (int value) noexcept;

    void handleAsyncUpdate() override;

    int getParamIndex() const noexcept { return paramIndex; }

    /** A copy of the value handed over whose delivery has not finished, if any (any thread). */
    bool copyPendingValue (var& result) const;

    /** True while a hand-over of either path waits for its delivery. */
    bool isDeliveryPending() const noexcept;

private:
    void acquire() const noexcept;
    void release() const noexcept;
    void deliver (const var& value);
    void deliverRealtimeValue() override;

    QvParamsManager* manager = nullptr;
    int paramIndex = 0;
    mutable std::atomic<uint8> busy { 0 };
    var pending; // guarded by busy
    bool hasPending = false; // guarded by busy
    var delivering; // changed by the message thread under busy, while it delivers
    bool isDelivering = false; // likewise

    std::atomic<int> realtimeValue { 0 };
    std::atomic<bool> realtimePending { false };
    std::shared_ptr<RealtimeDelivery> realtimeDelivery; // null without a real-time hand-over

    JUCE_DECLARE_NON_COPYABLE (ThreadBarierNonAutomatableParameter)
};

} // namespace juce
