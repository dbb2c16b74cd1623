#pragma once

#include "QVTL_ConvexFrame.h"
#include "QvSlider.h"

/** A value field drawn as a convex frame with the value written across it. The value follows a
    vertical drag or the wheel; a double click opens the value box for typing a number, a
    one-operation expression or a number with a unit (evaluateValueText). Return commits; losing
    the focus discards. A typed value that is not finite is refused like malformed text.

    The slider does not rewrite its value box when dragged; its owner sets the box text when it
    needs to. Message thread only.
*/
class QVTL_FlatSlider : public juce::QvSlider
{
public:
    class ValueBoxLabel : public juce::Label
    {
    public:
        ~ValueBoxLabel() override;
    };

    explicit QVTL_FlatSlider (const juce::String& name);
    ~QVTL_FlatSlider() override;

    /** The value to set for a typed value; the flat slider keeps it as it is. */
    virtual float typedValueToValue (float typedValue);

    /** The value box text of a value: "+" before values above 0, whole numbers without decimals,
        others with exactly two. */
    virtual juce::String valueToText (float value);

    /** Evaluates typed text: a number or one left-to-right operation of two numbers (the first of
        "/", ":", "*", "+" and "-" found after the first character), with an optional unit ("hz"
        with an optional "k", "ms" or seconds, "db" or bels). On true, text holds the result; on
        false (empty, malformed, or a result that is not finite) text is left in an unspecified
        state. */
    static bool evaluateValueText (juce::String& text, const juce::String& unit);

    void paint (juce::Graphics& g) override;
    void resized() override;

    ValueBoxLabel& getValueBox() noexcept { return valueBox; }

    float scale = 1.0f;
    QVTL_ConvexFrame frame; // its font is the value box's

private:
    void valueTyped();

    ValueBoxLabel valueBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_FlatSlider)
};
