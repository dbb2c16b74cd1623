#pragma once

#include "QvParamsManager.h"
#include "RealtimeDelivery.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace juce
{
/** The host-visible side of one automatable parameter of a QvParamsManager, and a listener of its
    own manager entry.

    Its parameter ID is what VST3 and LV2 hosts store automation and sessions under: it must never
    change once released (VST2 uses the index).

    Thread contract: setValue may run on any host thread, the audio thread included. It exchanges
    an atomic float and, on a change, hands the value to the message thread: on the message thread
    by posting one asynchronous update; on any other thread by raising an atomic flag that the
    process's shared real-time delivery timer picks up within 20 ms (no lock, allocation or system
    call there, as posting a message would take). Everything else, the manager callbacks included,
    runs on the message thread.

    Owned by the processor's host-visible parameter list; the manager record only points to it.
*/
class QvDawParameter
    : public AudioProcessorParameterWithID
    , public AsyncUpdater
    , public QvParamsManager::AutomatableParamListener
    , private RealtimeDelivery::Target
{
public:
    /** defaultPlainValue is snapped to the range's interval and clamped before it is normalised.
        An empty parameterID makes the name the ID. */
    QvDawParameter (QvParamsManager* manager,
                    int automatableIndex,
                    const String& name,
                    NormalisableRange<double> range,
                    double defaultPlainValue,
                    const String& parameterID = {});
    ~QvDawParameter() override;

    float getValue() const override;
    /** From the host: held as sent (limited to 0..1; no number is ignored) and read back at once;
        an equal value is dropped, a new one reaches the manager asynchronously. */
    void setValue (float newNormalisedValue) override;
    float getDefaultValue() const override;
    String getName (int maximumStringLength) const override;
    String getLabel() const override;
    String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const String& text) const override;
    bool isMetaParameter() const override;
    Category getCategory() const override;

    /** From the plug-in: stores the value made legal and tells the host, without posting back to
        the manager. */
    virtual void setValueFromManager (float plainValue);
    virtual void setGestureFromManager (bool starting);

    void handleAsyncUpdate() override;

    void onAutomatableParamValueChanged (int paramId, float plainValue) override;
    void onAutomatableParamGestureChanged (int paramId, bool starting) override;

    /** The current value in plain units (not snapped). */
    float getPlainValue() const;

    /** The plain value the parameter holds for one from the plug-in (a state, a snapshot): inside
        the range, on its interval. */
    virtual double toLegalPlainValue (double plainValue) const;

    int getParamIndex() const noexcept { return paramIndex; }
    const NormalisableRange<double>& getRange() const noexcept { return range; }

    /** Optional custom text (normalised value, maximum length). */
    std::function<String (float, int)> textFunction;

protected:
    QvParamsManager* manager = nullptr;
    int paramIndex = 0;
    NormalisableRange<double> range;
    std::atomic<float> value { 0.0f };
    float defaultValue = 0.0f;
    String name;
    String label;
    int category = 0;
    bool isMeta = false;
    int decimalPlaces = 2;

    float plainToNormalised (double plainValue) const;

private:
    void deliverRealtimeValue() override;
    void deliverPending();

    std::atomic<bool> offThreadChangePending { false };
    std::atomic<bool> managerUpdatePending { false };
    std::shared_ptr<RealtimeDelivery> realtimeDelivery;

    JUCE_DECLARE_NON_COPYABLE (QvDawParameter)
};

//==============================================================================
/** A parameter whose plain value is an index into a list of texts. */
class QvDawParameterChoice : public QvDawParameter
{
public:
    QvDawParameterChoice (QvParamsManager* manager,
                          int automatableIndex,
                          const String& name,
                          const StringArray& choices,
                          int defaultIndex,
                          const String& parameterID = {});

    int getNumSteps() const override;
    bool isDiscrete() const override;
    String getText (float normalisedValue, int maximumStringLength) const override;
    /** The first equal choice; an unknown text gives index -1, which clamps to 0. */
    float getValueForText (const String& text) const override;

    const StringArray& getChoices() const noexcept { return choices; }

protected:
    StringArray choices;
};

//==============================================================================
/** A two-choice parameter that the host sees as boolean: on from 0.5. Like JUCE's own boolean
    parameter it holds whatever value in 0..1 it was given, by the host or by a state: what a host
    reads, what a state saves and what a restore gives back agree at once, with no message in
    between (a value snapped to a step would reach a host's own copy only later, through a
    message that a restore can overtake). */
class QvDawParameterBool : public QvDawParameterChoice
{
public:
    using QvDawParameterChoice::QvDawParameterChoice;

    bool isBoolean() const override;
    double toLegalPlainValue (double plainValue) const override;
};

} // namespace juce
