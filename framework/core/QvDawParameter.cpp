#include "QvDawParameter.h"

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
    const auto normalised = plainToNormalised (defaultPlainValue);
    value.store (normalised);
    defaultValue = normalised;
}

QvDawParameter::~QvDawParameter()
{
    realtimeDelivery->remove (*this);
    cancelPendingUpdate();
}

float QvDawParameter::plainToNormalised (double plainValue) const
{
    return (float) range.convertTo0to1 (range.snapToLegalValue (plainValue));
}

float QvDawParameter::getPlainValue() const { return (float) range.convertFrom0to1 ((double) value.load()); }

float QvDawParameter::getValue() const { return value.load(); }

void QvDawParameter::setValue (float newNormalisedValue)
{
    const auto held = toHeldValue (newNormalisedValue);
    const auto changed = value.exchange (held) != held;

    // Only the host's last value counts: one that sent a step after a value between the steps
    // sees what it sent.
    const auto correction = held != newNormalisedValue;
    const auto correctionWasPending = hostCorrectionPending.exchange (correction, std::memory_order_relaxed);

    if (! changed && ! correction && ! correctionWasPending)
        return;

    if (changed)
        managerUpdatePending.store (true, std::memory_order_relaxed);

    // Posting a message locks the message queue and writes to it: only the message thread does;
    // any other host thread, the audio thread included, raises a flag for the delivery timer.
    if (MessageManager::existsAndIsCurrentThread())
    {
        triggerAsyncUpdate();
        return;
    }

    offThreadChangePending.store (true, std::memory_order_release);
    realtimeDelivery->notePending();
}

void QvDawParameter::deliverRealtimeValue()
{
    if (offThreadChangePending.exchange (false, std::memory_order_acquire))
        deliverPending();
}

void QvDawParameter::deliverPending()
{
    // The host hears the held value through the wrapper, which tells it as an edit of the plug-in.
    if (hostCorrectionPending.exchange (false, std::memory_order_acq_rel))
        sendValueChangedMessageToListeners (value.load());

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

    const auto plain = range.snapToLegalValue (range.convertFrom0to1 ((double) normalisedValue));
    return String (plain, decimalPlaces);
}

float QvDawParameter::getValueForText (const String& text) const
{
    auto t = text.trimStart();

    if (t.endsWithIgnoreCase (label))
        t = t.dropLastCharacters (label.length());

    while (t.startsWithChar ('+'))
        t = t.substring (1).trimStart();

    t = t.retainCharacters ("0123456789.,-").replaceCharacter (',', '.');

    const auto plain = t.isEmpty() ? 0.0 : t.getDoubleValue();
    return jlimit (0.0f, 1.0f, (float) range.convertTo0to1 (plain));
}

bool QvDawParameter::isMetaParameter() const { return isMeta; }

AudioProcessorParameter::Category QvDawParameter::getCategory() const { return (Category) category; }

void QvDawParameter::setValueFromManager (float plainValue)
{
    const auto normalised = plainToNormalised ((double) plainValue);
    value.store (normalised);
    sendValueChangedMessageToListeners (normalised);
}

void QvDawParameter::setGestureFromManager (bool starting)
{
    if (starting)
        beginChangeGesture();
    else
        endChangeGesture();
}

void QvDawParameter::handleAsyncUpdate() { deliverPending(); }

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

float QvDawParameterBool::toHeldValue (float normalisedValue) const noexcept
{
    return normalisedValue >= 0.5f ? 1.0f : 0.0f;
}

} // namespace juce
