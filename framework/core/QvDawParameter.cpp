/*
 * Implements the host-facing parameter: the host writes a normalised float through setValue, which
 * is clamped and exchanged atomically, and a real change then reaches the QvParamsManager by one
 * of two paths. On the message thread it posts an asynchronous update; on any other thread it
 * raises a flag that the shared RealtimeDelivery picks up through deliverRealtimeValue. Both paths
 * end in deliverPending, which gives the manager the current plain value with this parameter as
 * source, so the manager's echo back to it is skipped. Changes from the plug-in arrive through the
 * listener callbacks and setValueFromManager. The choice and bool subclasses reuse this with an
 * index range stepping by 1.
 */
#include "QvDawParameter.h"

#include <cmath>

namespace juce
{
QvDawParameter::QvDawParameter (QvParamsManager* paramsManager,
                                int automatableIndex,
                                const String& parameterName,
                                NormalisableRange<double> normalisableRange,
                                double defaultPlainValue,
                                const String& parameterID)
    : AudioProcessorParameterWithID (ParameterID { parameterID.isNotEmpty() ? parameterID : parameterName },
                                     parameterName)
    , manager (paramsManager)
    , paramIndex (automatableIndex)
    , range (std::move (normalisableRange))
    , name (parameterName)
    , realtimeDelivery (RealtimeDelivery::acquire (*this))
{
    // The default goes through the same virtual legalising as manager values, e.g. range 0..10
    // with interval 1 and default 3.4 snaps to 3 and stores 0.3 as both the current and the
    // default value.
    const auto normalised = plainToNormalised (defaultPlainValue);
    value.store (normalised);
    defaultValue = normalised;
}

QvDawParameter::~QvDawParameter()
{
    // Both delivery paths are taken down here: this parameter's entry in the shared real-time
    // delivery and any asynchronous update already posted.
    realtimeDelivery->remove (*this);
    cancelPendingUpdate();
}

double QvDawParameter::toLegalPlainValue (double plainValue) const
{
    return range.snapToLegalValue (plainValue);
}

float QvDawParameter::plainToNormalised (double plainValue) const
{
    return (float) range.convertTo0to1 (toLegalPlainValue (plainValue));
}

// No snap on the way back, so a bool holding 0.7 reports plain 0.7 to the manager.
float QvDawParameter::getPlainValue() const { return (float) range.convertFrom0to1 ((double) value.load()); }

float QvDawParameter::getValue() const { return value.load(); }

void QvDawParameter::setValue (float newNormalisedValue)
{
    // what no host should send is kept out of the state: nothing for no number, the range's end
    // for a value beyond it
    if (! std::isfinite (newNormalisedValue))
        return;

    newNormalisedValue = jlimit (0.0f, 1.0f, newNormalisedValue);

    // The new value is stored before any delivery, so getValue returns it at once; an unchanged
    // value ends here with nothing marked.
    if (value.exchange (newNormalisedValue) == newNormalisedValue)
        return;

    // Set on both paths and cleared only by deliverPending, so several host changes before a
    // delivery collapse into one manager update carrying the latest value.
    managerUpdatePending.store (true, std::memory_order_relaxed);

    // Posting a message locks the message queue and writes to it: only the message thread does;
    // any other host thread, the audio thread included, raises a flag for the delivery timer.
    if (MessageManager::existsAndIsCurrentThread())
    {
        triggerAsyncUpdate();
        return;
    }

    // The release store pairs with the acquire exchange in deliverRealtimeValue, so the value and
    // managerUpdatePending written before it are visible to the thread that delivers.
    offThreadChangePending.store (true, std::memory_order_release);
    realtimeDelivery->notePending();
}

void QvDawParameter::deliverRealtimeValue()
{
    // Exchanging to false consumes the flag, so each raised flag leads to at most one delivery.
    if (offThreadChangePending.exchange (false, std::memory_order_acquire))
        deliverPending();
}

void QvDawParameter::deliverPending()
{
    // The manager takes the value as it is now, with this parameter as the source: a delivery
    // that a state restore overtook carries the restored value and tells the host nothing.
    if (managerUpdatePending.exchange (false, std::memory_order_acq_rel) && manager != nullptr)
        manager->setValue (this, paramIndex, getPlainValue());
}

float QvDawParameter::getDefaultValue() const { return defaultValue; }

String QvDawParameter::getName (int) const { return name; }

String QvDawParameter::getLabel() const { return label; }

String QvDawParameter::getText (float normalisedValue, int maximumStringLength) const
{
    if (textFunction)
        return textFunction (normalisedValue, maximumStringLength);

    // Example: range 0..10 with interval 0.5 and normalised 0.33 gives 3.3, snapped to 3.5, shown
    // as "3.50" with the default two decimal places.
    const auto plain = range.snapToLegalValue (range.convertFrom0to1 ((double) normalisedValue));
    return String (plain, decimalPlaces);
}

float QvDawParameter::getValueForText (const String& text) const
{
    // Example with label "dB": " +2,5 dB" trims to "+2,5 dB", loses the label, then the plus,
    // keeps "2,5" and reads 2.5; text with no digits left reads as plain 0.
    auto t = text.trimStart();

    if (t.endsWithIgnoreCase (label))
        t = t.dropLastCharacters (label.length());

    while (t.startsWithChar ('+'))
        t = t.substring (1).trimStart();

    t = t.retainCharacters ("0123456789.,-").replaceCharacter (',', '.');

    const auto plain = t.isEmpty() ? 0.0 : t.getDoubleValue();
    // Typed text may lie outside the range, so the normalised result is clamped.
    return jlimit (0.0f, 1.0f, (float) range.convertTo0to1 (plain));
}

bool QvDawParameter::isMetaParameter() const { return isMeta; }

AudioProcessorParameter::Category QvDawParameter::getCategory() const { return (Category) category; }

void QvDawParameter::setValueFromManager (float plainValue)
{
    // Goes through the virtual toLegalPlainValue, so a bool keeps an in-between value while other
    // parameters snap.
    const auto normalised = plainToNormalised ((double) plainValue);
    value.store (normalised);
    // managerUpdatePending stays untouched, so the host is told but nothing is sent back to the
    // manager.
    sendValueChangedMessageToListeners (normalised);
}

void QvDawParameter::setGestureFromManager (bool starting)
{
    if (starting)
        beginChangeGesture();
    else
        endChangeGesture();
}

// The message-thread path of setValue ends here.
void QvDawParameter::handleAsyncUpdate() { deliverPending(); }

// Reached only through the base forwarder, which drops changes whose source is this parameter.
void QvDawParameter::onAutomatableParamValueChanged (int, float plainValue)
{
    setValueFromManager (plainValue);
}

void QvDawParameter::onAutomatableParamGestureChanged (int, bool starting)
{
    setGestureFromManager (starting);
}

//==============================================================================
QvDawParameterChoice::QvDawParameterChoice (QvParamsManager* paramsManager,
                                            int automatableIndex,
                                            const String& parameterName,
                                            const StringArray& choiceTexts,
                                            int defaultIndex,
                                            const String& parameterID)
    : QvDawParameter (paramsManager,
                      automatableIndex,
                      parameterName,
                      NormalisableRange<double> (0.0, (double) jmax (0, choiceTexts.size() - 1), 1.0),
                      (double) defaultIndex,
                      parameterID)
    , choices (choiceTexts)
{
}

int QvDawParameterChoice::getNumSteps() const { return choices.size(); }

bool QvDawParameterChoice::isDiscrete() const { return true; }

String QvDawParameterChoice::getText (float normalisedValue, int) const
{
    // Example with three choices: normalised 0.6 gives 1.2, snapped to index 1; an index outside
    // the list gives an empty text.
    const auto index = (int) range.snapToLegalValue (range.convertFrom0to1 ((double) normalisedValue));
    return isPositiveAndBelow (index, choices.size()) ? choices[index] : String();
}

float QvDawParameterChoice::getValueForText (const String& text) const
{
    const auto index = choices.indexOf (text);
    return jlimit (0.0f, 1.0f, (float) range.convertTo0to1 ((double) index));
}

//==============================================================================
bool QvDawParameterBool::isBoolean() const { return true; }

double QvDawParameterBool::toLegalPlainValue (double plainValue) const
{
    // Only clamps, with no snap to the step of 1, so a value such as 0.7 is kept as given.
    return jlimit (range.start, range.end, plainValue);
}

} // namespace juce
