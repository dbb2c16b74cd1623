#pragma once

#include "HidDeviceWords.h"
#include "framework/core/QvParamsManager.h"

#include <functional>
#include <optional>

/** A field of a group's frame, written by the group on the device thread. */
class HidFrameField
{
public:
    virtual ~HidFrameField() = default;

    /** Takes the dirty flag; when it was set, writes the field and returns true. A field whose
        value could not be read without waiting stays dirty for the next pass and returns false. */
    virtual bool writeFrameIfDirty() noexcept = 0;

    /** Clears the dirty flag and writes the field (or, as above, leaves it dirty). */
    virtual void writeFrame() noexcept = 0;
};

/** The device value types and converter shapes of the integer bindings. */
template <typename Int>
struct HidIntegerKind
{
    using Word = HidAtomicWord<Int>;
    using PrmFromHid = std::function<void (juce::var&, Int)>;
    using HidFromPrm = std::function<void (Int&, juce::var)>;
    using UpdateHidFrame = std::function<void (char*, Int)>;

    static void fromPrm (const HidFromPrm& f, Int& out, const juce::var& v) { f (out, v); }
    static void toFrame (const UpdateHidFrame& f, Int v) { f (nullptr, v); }
    static void toPrm (const PrmFromHid& f, juce::var& out, Int v) { f (out, v); }
};

/** The same for the N-byte bindings. */
template <size_t N>
struct HidBufferKind
{
    using Word = HidSeqBytes<N>;
    using PrmFromHid = std::function<void (juce::var&, const char*)>;
    using HidFromPrm = std::function<void (char*, const juce::var&)>;
    using UpdateHidFrame = std::function<void (char*, const char*)>;
    using Value = typename Word::Value;

    static void fromPrm (const HidFromPrm& f, Value& out, const juce::var& v) { f (out.data(), v); }
    static void toFrame (const UpdateHidFrame& f, const Value& v) { f (nullptr, v.data()); }
    static void toPrm (const PrmFromHid& f, juce::var& out, const Value& v) { f (out, v.data()); }
};

//==============================================================================
/** Ties one non-automatable parameter to one field of a device frame.

    Each accepted change is converted once, on the thread that set the parameter, into the
    device value (HidFromPrm, which starts from the previous device value, so a converter that
    rejects a value keeps it); the value is stored, then the dirty flag raised. The owning group
    takes the flag on the device thread and writes the field (UpdateHidFrame), so a change is
    either written by the pass that takes the flag or found by the next one. A set that repeats
    the last accepted value with the same var type marks nothing; the last accepted value starts
    as the double -1.0, and construction converts the parameter's current value and starts dirty.

    The reverse direction (updatePrmFromHid, run by the asynchronous update) and the echo check
    (checkHidEcho, run by the timer) work on the reported and echo words; nothing in the hub
    starts them, so traffic is one-way.

    Threads: construction and destruction on the message thread while the group is not in use;
    notifications on the one thread that sets the parameter at a time (the last accepted value
    is not guarded); writeFrameIfDirty and writeFrame on the device thread, where nothing waits
    or allocates. An index outside the table converts the integer -1 and is never notified.
*/
template <typename Kind>
class HidNonAutomatableParameter
    : public juce::QvParamsManager::NonAutomatableParamListener
    , public juce::AsyncUpdater
    , public juce::Timer
    , public HidFrameField
{
public:
    using Word = typename Kind::Word;
    using Value = typename Word::Value;
    using PrmFromHid = typename Kind::PrmFromHid;
    using HidFromPrm = typename Kind::HidFromPrm;
    using UpdateHidFrame = typename Kind::UpdateHidFrame;

    HidNonAutomatableParameter (juce::QvParamsManager& manager,
                                int parameterIndex,
                                PrmFromHid prmFromHidToUse,
                                HidFromPrm hidFromPrmToUse,
                                UpdateHidFrame updateHidFrameToUse)
        : params (manager)
        , index (parameterIndex)
        , prmFromHid (std::move (prmFromHidToUse))
        , hidFromPrm (std::move (hidFromPrmToUse))
        , updateHidFrame (std::move (updateHidFrameToUse))
    {
        deviceValue.store (convert (params.getNonAutomatableValue (index)));
        dirty.store (true);
        registration = params.addNonAutomatableParamListener (this, index, true);
    }

    ~HidNonAutomatableParameter() override { registration.reset(); }

    void nonAutomatableParamValueChanged (int, const juce::var& value) override
    {
        if (lastReceived.equalsWithSameType (value))
            return;

        lastReceived = value;
        deviceValue.store (convert (lastReceived));
        dirty.exchange (true);
    }

    /** Sets the parameter from the reported word, through PrmFromHid, without notifying this
        binding. Message thread. */
    virtual void updatePrmFromHid()
    {
        Kind::toPrm (prmFromHid, lastReceived, reportedValue.load());
        params.setNonAutomatableValue (this, index, juce::var (lastReceived));
    }

    /** Compares what the unit echoed with what was sent last: a match ends the check, otherwise
        the last-sent value is sent again unless a newer one is pending. Message thread. */
    virtual void checkHidEcho()
    {
        const auto lastSent = lastSentValue.load();
        if (echoValue.load() == lastSent)
        {
            stopTimer();
            lastSentValue.reset();
            dirty.exchange (false);
            return;
        }

        if (dirty.load())
            return;

        deviceValue.store (lastSent);
        dirty.exchange (true);
    }

    void handleAsyncUpdate() override { updatePrmFromHid(); }
    void timerCallback() override { checkHidEcho(); }

    bool writeFrameIfDirty() noexcept override
    {
        if (! dirty.exchange (false))
            return false;

        return writeDeviceValue();
    }

    void writeFrame() noexcept override
    {
        dirty.exchange (false);
        writeDeviceValue();
    }

    int getParameterIndex() const noexcept { return index; }
    bool isDirty() const noexcept { return dirty.load(); }

    /** The four words, for the reverse and echo operations. */
    Word& getEchoValue() noexcept { return echoValue; }
    Word& getReportedValue() noexcept { return reportedValue; }
    Word& getDeviceValue() noexcept { return deviceValue; }
    Word& getLastSentValue() noexcept { return lastSentValue; }

private:
    Value convert (const juce::var& value)
    {
        auto result = deviceValue.load();
        Kind::fromPrm (hidFromPrm, result, value);
        return result;
    }

    bool writeDeviceValue() noexcept
    {
        Value value;
        if (! deviceValue.tryLoad (value))
        {
            dirty.exchange (true);
            return false;
        }

        Kind::toFrame (updateHidFrame, value);
        lastSentValue.store (value);
        return true;
    }

    juce::QvParamsManager& params;
    const int index;
    Word echoValue, reportedValue, deviceValue, lastSentValue;
    juce::var lastReceived { -1.0 };
    std::atomic<bool> dirty { false };
    const PrmFromHid prmFromHid;
    const HidFromPrm hidFromPrm;
    const UpdateHidFrame updateHidFrame;
    juce::QvParamsManager::NonAutomatableListenerHandle registration; // last: leaves the list first

    JUCE_DECLARE_NON_COPYABLE (HidNonAutomatableParameter)
};

using HidNonAutomatableParameter_INT = HidNonAutomatableParameter<HidIntegerKind<int>>;
using HidNonAutomatableParameter_INT64 = HidNonAutomatableParameter<HidIntegerKind<long long>>;

template <size_t N>
using HidNonAutomatableParameter_BUF = HidNonAutomatableParameter<HidBufferKind<N>>;
