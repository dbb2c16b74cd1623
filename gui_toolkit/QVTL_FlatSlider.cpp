#include "QVTL_FlatSlider.h"

#include "QVTL_Colours.h"
#include "QvWidgetStyle.h"

#include <cmath>
#include <utility>

using namespace juce;

QVTL_FlatSlider::ValueBoxLabel::~ValueBoxLabel() = default;

QVTL_FlatSlider::QVTL_FlatSlider (const String& name) : QvSlider (name)
{
    setSliderStyle (RotaryVerticalDrag);
    setTextBoxStyle (NoTextBox, true, 0, 0);
    setSliderSnapsToMousePosition (false);

    valueBox.setName ({});
    valueBox.setText ({}, dontSendNotification);
    qv::setBareLabelColours (valueBox,
                             QVTL_GuiColours[QVTL_GuiColourId::text],
                             QVTL_GuiColours[QVTL_GuiColourId::text]);
    valueBox.setEditable (false, true, true);
    valueBox.setJustificationType (Justification::centred);
    addAndMakeVisible (valueBox);
    valueBox.addMouseListener (this, false); // dragging or wheeling on the text drives the slider

    valueBox.onTextChange = [this] { valueTyped(); };
    valueBox.onEditorShow = [this]
    {
        if (auto* editor = valueBox.getCurrentTextEditor())
            editor->setJustification (Justification::centred);
    };

    setOpaque (true);
}

QVTL_FlatSlider::~QVTL_FlatSlider() { valueBox.removeMouseListener (this); }

float QVTL_FlatSlider::typedValueToValue (float typedValue) { return typedValue; }

String QVTL_FlatSlider::valueToText (float value)
{
    const String sign = value > 0.0f ? "+" : "";

    if (value == std::floor (value))
        return sign + (std::abs (value) < 1.0e9f ? String ((int64) value) : String (value, 0));

    return sign + String (value, 2);
}

void QVTL_FlatSlider::valueTyped()
{
    auto text = valueBox.getText();

    if (evaluateValueText (text, {}))
    {
        const auto value = typedValueToValue (text.getFloatValue());

        if (std::isfinite (value))
        {
            setValue (value, sendNotificationSync);
            valueBox.setText (valueToText (value), dontSendNotification);
            return;
        }
    }

    valueBox.setText (valueToText ((float) getValue()), dontSendNotification);
}

namespace
{
/** Lower-cases and trims text and drops the unit (or its larger relative) from its end; the
        factor that turns what is left into the unit: 1000 for "khz" and for seconds typed into
        milliseconds, 10 for bels typed into decibels, else 1. */
float stripUnit (String& text, const String& unitToStrip)
{
    if (unitToStrip.isEmpty())
        return 1.0f;

    const auto unit = unitToStrip.toLowerCase();
    text = text.toLowerCase().trim();

    if (text.endsWith (unit))
    {
        text = text.dropLastCharacters (unit.length());
        if (unit == "hz" && text.endsWith ("k"))
        {
            text = text.dropLastCharacters (1);
            return 1000.0f; // kilohertz
        }
    }
    else if (unit == "ms" && text.endsWith ("s"))
    {
        text = text.dropLastCharacters (1);
        return 1000.0f; // seconds
    }
    else if (unit == "db" && text.endsWith ("b"))
    {
        text = text.dropLastCharacters (1);
        return 10.0f; // bels
    }

    return 1.0f;
}

/** Digits, points and the operators only: one decimal point until an operator has been seen;
        each of * + / : at most once; no "-" right after a "-" that has no digit yet. */
bool isWellFormedExpression (const String& text)
{
    bool seenPoint = false, seenOperator = false, minusWaiting = false;
    String operatorsSeen;

    for (auto c : text)
    {
        if (CharacterFunctions::isDigit (c))
        {
            minusWaiting = false;
        }
        else if (String ("*+/:").containsChar (c))
        {
            if (operatorsSeen.containsChar (c))
                return false;
            operatorsSeen += c;
            seenOperator = true;
        }
        else if (c == '-')
        {
            if (minusWaiting)
                return false;
            minusWaiting = true;
        }
        else if (c == '.')
        {
            if (seenPoint && ! seenOperator && ! minusWaiting)
                return false;
            seenPoint = true;
        }
        else
        {
            return false;
        }
    }

    return true;
}

/** The value of a number or of one operation on two numbers, times factor, and its text: no
        decimals for a plain number, two for an operation, "1000" for a division by zero. */
std::pair<float, String> evaluateExpression (const String& text, float factor)
{
    int at = -1;
    juce_wchar op = 0;
    for (auto candidate : { '/', ':', '*', '+', '-' })
    {
        at = text.indexOfChar (1, candidate);
        if (at > 0)
        {
            op = (juce_wchar) candidate;
            break;
        }
    }

    if (op == 0)
    {
        const auto result = factor * text.getFloatValue();
        return { result, String (result, 0) };
    }

    const auto left = text.substring (0, at).getFloatValue();
    const auto right = text.substring (at + 1).getFloatValue();
    float result = 0.0f;

    switch (op)
    {
        case '/':
        case ':':
            result = right == 0.0f ? 1000.0f : factor * left / right;
            break;
        case '*':
            result = factor * left * right;
            break;
        case '+':
            result = factor * (left + right);
            break;
        default:
            result = factor * (left - right);
            break;
    }

    const bool byZero = (op == '/' || op == ':') && right == 0.0f;
    return { result, byZero ? String ("1000") : String (result, 2) };
}
} // namespace

bool QVTL_FlatSlider::evaluateValueText (String& text, const String& unitToStrip)
{
    if (text.isEmpty())
        return false;

    const auto factor = stripUnit (text, unitToStrip);

    text = text.trim().replace (",", ".").removeCharacters (" ");
    if (text.isEmpty() || ! isWellFormedExpression (text))
        return false;

    const auto [result, written] = evaluateExpression (text, factor);

    // An overflow of single precision, or inf - inf, is no value to set.
    if (! std::isfinite (result))
        return false;

    text = written;
    return true;
}

void QVTL_FlatSlider::paint (Graphics& g) { frame.paint (g); }

void QVTL_FlatSlider::resized()
{
    QvSlider::resized();

    scale = 1.0f;
    frame.setSize ((float) getWidth(), (float) getHeight(), 1.0f);
    frame.font = Font ("Helvetica Neue", "Regular", jlimit (0.1f, 10000.0f, 25.2f * scale));
    valueBox.setFont (frame.font);
    valueBox.setBounds (0, 0, getWidth(), getHeight());
}
