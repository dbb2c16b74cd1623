#pragma once

#include <juce_events/juce_events.h>

#include <mutex>

/** The process-wide owner of the USB device layer and its thread "QVTL Hid Thread".

    This is the part the hub processor relies on: the counted singleton and its device thread.
    The thread runs the device loop in steps of 10 ms; matching, opening and the report protocol
    of the unit belong to the hardware link and arrive with it (the device list stays empty).

    Thread contract: getInstance from any thread; the reference count and releaseReference only
    on the message thread (the deletion itself takes the process-wide singleton lock).
*/
class Drak_HidManager : private juce::Thread
{
public:
    /** The singleton slot's record: the manager (may be null) and the number of processors
        holding a reference to it. */
    struct Holder
    {
        Drak_HidManager* manager = nullptr;
        juce::uint32 referenceCount = 0;
    };

    /** The first call creates the holder (count 0) and the manager, which starts the device
        thread; later calls return the same holder without locking. A call made from inside that
        first creation returns null. The count is never changed here. */
    static Holder* getInstance();

    /** Drops one reference taken on the holder; the one that reaches 0 takes the holder out of
        the slot under the singleton lock, deletes the manager (ending its thread) and the holder. */
    static void releaseReference (Holder& holder);

    /** True while the singleton slot holds a manager. */
    static bool hasInstance() noexcept;

    /** Ends the device thread. */
    ~Drak_HidManager() override;

    /** True while the device thread runs. */
    bool isDeviceThreadRunning() const { return isThreadRunning(); }

private:
    Drak_HidManager();

    void run() override;

    static constexpr int loopStepMs = 10;
    static constexpr int stopTimeoutMs = 2000;

    JUCE_DECLARE_NON_COPYABLE (Drak_HidManager)
};
