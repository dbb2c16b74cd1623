/*
 * Tests typed entry and value display for QVTL_FlatSlider. The static evaluateValueText rewrites
 * the typed string in place and returns false to refuse it. The fixture slider shows how a
 * committed edit passes through that evaluation into the value, the value box text and
 * onValueChange, and how losing focus, refused text or a typedValueToValue override leaves the
 * value as it was. A drag test checks that the mouse changes the value without rewriting the box.
 */
#include "QvGuiTestHarness.h"
#include "gui_toolkit/QVTL_FlatSlider.h"
#include "gui_toolkit/QvLookAndFeel.h"

#include <cmath>

using namespace juce;
using namespace qvtest::gui;

namespace
{
// One evaluation case: unit is passed as the second argument to evaluateValueText.
struct EvalCase
{
    const char* typed;
    const char* unit;
    const char* result; // null: refused
};

// The cases show these rules: a comma or spaced point reads as a decimal point, ":" divides like
// "/", and a unit suffix is accepted only with a matching unit. In those cases "k" and "s" scale
// by 1000 and "b" by 10. Results of an operation carry two decimals, and plain numbers keep their
// own digits.
const EvalCase evalCases[] = {
    { "1,5", "", "1.5" },
    { "1 . 5", "", "1.5" },
    { "12ms", "", nullptr },
    { "10/4", "", "2.50" },
    { "10:4", "", "2.50" },
    { "10/0", "", "1000" },
    { "3*2", "", "6.00" },
    { "-3-2", "", "-5.00" },
    { "+5", "", "5" },
    { "5-", "", "5.00" },
    { "1.2.3", "", nullptr },
    { "1+2.3.4", "", "3.30" },
    { "--5", "", nullptr },
    { "2**3", "", nullptr },
    { "2+3*4", "", "8.00" }, // one operation: "*" first, "2+3" reads as 2
    { "", "", nullptr },
    { "   ", "", nullptr },
    { "1.5kHz", "hz", "1500" },
    { "440 Hz", "hz", "440" },
    { "2k", "hz", nullptr },
    { "2s", "ms", "2000" },
    { "20 ms", "ms", "20" },
    { "3b", "db", "30" },
    { "-6 dB", "db", "-6" },
    { "50%", "%", "50" },
    // results that are not finite in single precision are refused
    { "340000000000000000000000000000000000000*2", "", nullptr },
    { "999999999999999999999999999999999999999999", "", nullptr },
    { "999999999999999999999999999999999999999999-999999999999999999999999999999999999999999", "", nullptr },
};

struct FlatSliderTest : ::testing::Test
{
    // The range is -20 to 20, and the value starts at 1.0 with no notification, so valueChanges
    // counts only the changes a test causes. The box is seeded with the slider's own text for 1.0,
    // "+1".
    FlatSliderTest()
    {
        slider.setRange (-20.0, 20.0);
        slider.setValue (1.0, dontSendNotification);
        slider.setSize (120, 40);
        slider.setVisible (true);
        slider.onValueChange = [this] { ++valueChanges; };
        box().setText (slider.valueToText (1.0f), dontSendNotification);
    }

    Label& box() { return slider.getValueBox(); }

    // With commit true the edit ends as with Return. With false it ends without committing, which
    // the focus-loss test relies on.
    void type (const String& text, bool commit) { editLabel (box(), text, commit); }

    QvLookAndFeel look { QvLookAndFeel::getHubEditorColourScheme() };
    QVTL_FlatSlider slider { "TARGET" };
    int valueChanges = 0;
};
} // namespace

TEST (FlatSliderText, EvaluatesNumbersExpressionsAndUnitsAsThePartLists)
{
    for (const auto& c : evalCases)
    {
        String text (c.typed);
        // The text is rewritten in place. It is compared only when the case expects a result; on
        // refusal it is just printed.
        const bool ok = QVTL_FlatSlider::evaluateValueText (text, c.unit);
        EXPECT_EQ (ok, c.result != nullptr) << "'" << c.typed << "' unit '" << c.unit << "' gave " << text;
        if (ok && c.result != nullptr)
        {
            EXPECT_EQ (text, c.result) << "'" << c.typed << "'";
        }
    }
}

TEST (FlatSliderText, ValueTextSignsAndDecimals)
{
    QVTL_FlatSlider slider ("s");
    // Positive values get a plus sign, and zero of either sign gets none. Whole values show no
    // decimals, others show two: 0.25 gives "+0.25" and 0.5 gives "+0.50".
    const std::pair<float, const char*> cases[] = { { 3.0f, "+3" },     { 0.25f, "+0.25" }, { -1.0f, "-1" },
                                                    { 0.0f, "0" },      { -0.0f, "0" },     { 0.5f, "+0.50" },
                                                    { -2.5f, "-2.50" }, { -4.0f, "-4" } };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (slider.valueToText (value), text) << value;
}

TEST_F (FlatSliderTest, ReturnCommitsTheEvaluatedValue)
{
    // 2 x 3 = 6 lies inside -20 to 20, so it is committed, shown as "+6", and reported exactly
    // once.
    type ("2*3", true);
    EXPECT_EQ (slider.getValue(), 6.0);
    EXPECT_EQ (box().getText(), "+6");
    EXPECT_EQ (valueChanges, 1);

    // The comma reads as a decimal point, and 1.5 is not whole, so the box shows "+1.50".
    type ("1,5", true);
    EXPECT_EQ (slider.getValue(), 1.5);
    EXPECT_EQ (box().getText(), "+1.50");
}

TEST_F (FlatSliderTest, LosingTheFocusDiscardsTheEdit)
{
    type ("7", false);
    EXPECT_EQ (slider.getValue(), 1.0);
    EXPECT_EQ (box().getText(), "+1");
    EXPECT_EQ (valueChanges, 0);
}

TEST_F (FlatSliderTest, MalformedEmptyAndNonFiniteTextShowTheCurrentValueAgain)
{
    // Each refused text is committed with Return, yet the value stays 1.0, the box shows "+1"
    // again and no notification is sent.
    for (auto typed : { "12ms", "   ", "340000000000000000000000000000000000000*2" })
    {
        type (typed, true);
        EXPECT_EQ (slider.getValue(), 1.0) << typed;
        EXPECT_EQ (box().getText(), "+1") << typed;
    }
    EXPECT_EQ (valueChanges, 0);
}

TEST_F (FlatSliderTest, TypedValueHookCannotSmuggleInfinity)
{
    struct Doubling : QVTL_FlatSlider
    {
        Doubling() : QVTL_FlatSlider ("x2") {}
        // Typing 100 gives 1.0e40, beyond single precision, so the float result is infinite. The
        // range is widened to 1.0e39 so that clamping cannot hide it, and the slider must keep
        // 2.0.
        float typedValueToValue (float typed) override { return typed * 1.0e38f; }
    } doubling;
    doubling.setRange (-1.0, 1.0e39);
    doubling.setValue (2.0, dontSendNotification);

    auto& valueBox = doubling.getValueBox();
    editLabel (valueBox, "100", true);

    EXPECT_EQ (doubling.getValue(), 2.0);
    EXPECT_TRUE (std::isfinite (doubling.getValue()));
    EXPECT_EQ (valueBox.getText(), "+2");
}

TEST_F (FlatSliderTest, DraggingDrivesTheSliderButLeavesTheBoxAlone)
{
    const ModifierKeys leftButton (ModifierKeys::leftButtonModifier);
    // The press at y 20 and the drag up to y 5 move the mouse upward, which must raise the value
    // above 1.0.
    slider.mouseDown (mouseEvent (slider, { 60.0f, 20.0f }, leftButton));
    slider.mouseDrag (mouseEvent (slider, { 60.0f, 5.0f }, leftButton));
    slider.mouseUp (mouseEvent (slider, { 60.0f, 5.0f }, leftButton));

    EXPECT_GT (slider.getValue(), 1.0);
    EXPECT_EQ (box().getText(), "+1");

    // The event carries a click count of 2, so the slider sees a double click.
    slider.mouseDoubleClick (mouseEvent (slider, { 60.0f, 20.0f }, leftButton, 2));
    EXPECT_GT (slider.getValue(), 1.0) << "a double click does not reset it";
}
