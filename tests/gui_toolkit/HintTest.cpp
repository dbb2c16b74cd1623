/*
 * Tests three pieces: the markup parsing of QvFormattedText; qv_hint_bar, which shows one
 * non-automatable parameter as formatted text; and Qv_ComponentWithHint, which writes a hint id
 * into a parameter while hovered. findRuns splits a string into half-open runs, each marked as
 * hidden markup, plain text or one style. The bar reads its parameter when built, then follows
 * only that index, takes its font height from the scale parameter of the editor that contains it,
 * and lets mouse clicks through. HintParams and TestProcessor supply the parameter layout and
 * processor the bar and editor need.
 */
#include "QvGuiTestHarness.h"
#include "framework/plugin/QvPluginEditor.h"
#include "gui_toolkit/QvLookAndFeel.h"
#include "gui_toolkit/Qv_ComponentWithHint.h"
#include "gui_toolkit/qv_hint_bar.h"

using namespace juce;
using namespace qvtest::gui;
using Run = QvFormattedText::Run;

namespace
{
// Run tag values as the expected runs use them: -1 for markup hidden when drawn, 0 for plain text,
// then one value per style.
constexpr int tag = -1, plain = 0, bold = 1, underline = 2, italic = 3;

struct MarkupCase
{
    const char* text;
    std::vector<Run> runs;
};

// Prints runs as "[start,end)=tag", so a mismatch shows both lists side by side.
std::string describe (const std::vector<Run>& runs)
{
    std::string s;
    for (const auto& r : runs)
        s += "[" + std::to_string (r.start) + "," + std::to_string (r.end) + ")=" + std::to_string (r.tag)
             + " ";
    return s;
}

struct TestProcessor : QvPluginInstance
{
    // A processor with only a stereo output. createEditor returns null because the tests build
    // QvPluginEditor themselves.
    TestProcessor()
        : QvPluginInstance (std::make_unique<QvParamsManager>(),
                            BusesProperties().withOutput ("Output", AudioChannelSet::stereo()),
                            "QV Dialrack")
    {
    }

    bool hasEditor() const override { return true; }
    AudioProcessorEditor* createEditor() override { return nullptr; }
};

// Parameters laid out like the hub's rows 11 to 13: hint text, automatable and non-automatable id.
struct HintParams : QvParamsManager
{
    HintParams()
    {
        // Fourteen slots make indices 11 to 13 valid. Slot 11 holds the markup, and the others
        // start at -1, the value a hinted component writes back when the mouse leaves.
        for (int i = 0; i < 14; ++i)
            addNonAutomatableParameter (i == 11 ? var ("Hint <b>text</b>") : var (-1));
    }
};
} // namespace

TEST (FormattedTextMarkup, TagWalkGivesTheRunsOfThePart)
{
    const QvFormattedText text;
    // Runs cover the whole string without gaps. For "<b>loud</b> quiet": "<b>" is [0,3), "loud"
    // [3,7), "</b>" [7,11) and " quiet" [11,17).
    const MarkupCase cases[] = {
        { "no tags at all", { { 0, 14, plain } } },
        { "<b>loud</b> quiet", { { 0, 3, tag }, { 3, 7, bold }, { 7, 11, tag }, { 11, 17, plain } } },
        // a closing tag before the first opening one: bold nowhere, both tags visible
        { "</b>x<b>y", { { 0, 9, plain } } },
        // other kinds nested in bold: inner text italic only, all four tags hidden
        { "<b>a<i>b</i></b>",
          { { 0, 3, tag }, { 3, 4, bold }, { 4, 7, tag }, { 7, 8, italic }, { 8, 16, tag } } },
        // the same kind nested: the first closing tag ends it, the rest stays plain and visible
        { "<b>a<b>b</b>c</b>", { { 0, 3, tag }, { 3, 8, bold }, { 8, 12, tag }, { 12, 17, plain } } },
        // an opening tag without a closing one stays visible in the base font
        { "<u>open", { { 0, 7, plain } } },
        { "<u>x</u>", { { 0, 3, tag }, { 3, 4, underline }, { 4, 8, tag } } },
        // unknown tags are ordinary text
        { "<s>x</s>", { { 0, 8, plain } } },
        // two pairs of one kind
        { "<i>a</i>-<i>b</i>",
          { { 0, 3, tag },
            { 3, 4, italic },
            { 4, 8, tag },
            { 8, 9, plain },
            { 9, 12, tag },
            { 12, 13, italic },
            { 13, 17, tag } } },
        { "", {} },
    };

    for (const auto& c : cases)
    {
        // findRuns is static and takes the tag lists from a default-built QvFormattedText, so
        // parsing is tested without drawing.
        const auto runs = QvFormattedText::findRuns (c.text, text.openTags, text.closeTags);
        EXPECT_TRUE (runs == c.runs) << c.text << "\n got " << describe (runs) << "\n want "
                                     << describe (c.runs);
    }
}

TEST (FormattedTextMarkup, ApplyingTagsTwiceDrawsTheSame)
{
    QvLookAndFeel look (QvLookAndFeel::getHubEditorColourScheme());
    QvFormattedText text;
    text.setSize (300, 24);
    // The second argument false sets the text without sending a change message.
    text.editor.setText ("Press <b>Reset</b> to <u>clear</u> <i>all</i> holds", false);
    text.applyTags();
    const auto once = render (text);
    // Applying the tags a second time must draw the same pixels and leave the raw text, tags
    // included, unchanged.
    text.applyTags();

    writeRender (once, "formatted_text");
    EXPECT_EQ (countDifferences (once, render (text)), 0);
    EXPECT_EQ (text.editor.getText(), "Press <b>Reset</b> to <u>clear</u> <i>all</i> holds");
}

TEST (HintBar, ShowsItsParameterAtOnceAndFollowsOnlyIt)
{
    HintParams params;
    qv_hint_bar bar (params, 11);
    // The text shows as soon as the bar is built, before any change notification.
    EXPECT_EQ (bar.getFormattedText().editor.getText(), "Hint <b>text</b>");

    // A numeric value shows as its text, and a void var shows as empty text.
    params.setNonAutomatableValue (nullptr, 11, 42);
    EXPECT_EQ (bar.getFormattedText().editor.getText(), "42");

    params.setNonAutomatableValue (nullptr, 11, var());
    EXPECT_EQ (bar.getFormattedText().editor.getText(), "");

    // A change on index 12 is ignored, because the bar follows index 11 only.
    bar.nonAutomatableParamValueChanged (12, "not mine");
    EXPECT_EQ (bar.getFormattedText().editor.getText(), "");
    bool self = true, children = true;
    // Both flags false means clicks on the bar pass through to whatever lies beneath it.
    bar.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
}

TEST (HintBar, FontHeightFollowsTheEditorsScaleValue)
{
    HintParams params;
    TestProcessor processor;

    struct Case
    {
        int scaleIndex;
        float height;
    };
    // the hub keeps false, 1.0, 10.0, 1.0 and void, with its scale (here 0.5) at index 1
    const Case cases[] = { { 1, 7.0f }, { -1, 14.0f }, { 5, 0.1f }, { 2, 140.0f } };

    for (const auto& c : cases)
    {
        // A new editor per case, so each case starts from fresh parameters and its own scale
        // index.
        QvPluginEditor editor (processor);
        for (auto v : { var (false), var (0.5), var (10.0), var (1.0), var() })
            editor.addEditorParameter (v);
        editor.setScaleParameterIndex (c.scaleIndex);

        Component holder; // the bar sits deeper than a direct child
        qv_hint_bar bar (params, 11);
        holder.addAndMakeVisible (bar);
        editor.addAndMakeVisible (holder);
        // The bar is sized only after it sits inside the editor, so the editor can be reached when
        // the height is set.
        bar.setSize (200, 20);

        EXPECT_FLOAT_EQ (bar.getFormattedText().baseFont.getHeight(), c.height) << c.scaleIndex;
    }

    qv_hint_bar orphan (params, 11);
    orphan.setSize (200, 20);
    // A bar outside any editor keeps the base height of 14.
    EXPECT_FLOAT_EQ (orphan.getFormattedText().baseFont.getHeight(), 14.0f);
}

TEST (HintBar, RendersWhiteOnBlackWithBoldRun)
{
    QvLookAndFeel look (QvLookAndFeel::getHubEditorColourScheme());
    HintParams params;
    params.setNonAutomatableValue (
        nullptr,
        11,
        "Drop a <b>node</b> on a meter to bind it; <i>right-click</i> to <u>remove</u>");
    qv_hint_bar bar (params, 11);
    bar.setSize (460, 20);

    const auto image = render (bar);
    writeRender (image, "hint_bar");
    // A black corner and more than 40 white pixels are expected, and no pixel may have saturation
    // above 0.1, so the bold, italic and underlined runs are all drawn in grey tones.
    EXPECT_EQ (pixelAt (image, 0, 0), Colours::black);
    EXPECT_GT (countColour (image, image.getBounds(), Colours::white), 40);
    EXPECT_EQ (countPixels (image, image.getBounds(), [] (Colour c) { return c.getSaturation() > 0.1f; }), 0);
}

TEST (HintedComponents, HookRunsAfterTheComponentsOwnHandlingAndWritesTheHint)
{
    HintParams params;
    Qv_ComponentWithHint<TextButton> button;
    button.setSize (40, 20);
    button.setVisible (true); // buttons show hover only while visible
    std::vector<int> seen;

    // While hovered, the button writes 475 into slot 13; when the mouse leaves, it writes -1.
    button.setHintParamId (params, 13, 475);
    button.mouseEnter (mouseEvent (button, { 5.0f, 5.0f }));
    EXPECT_EQ ((int) params.getNonAutomatableValue (13), 475);
    // The button state checks show the button's own hover handling still ran beside the hint
    // write.
    EXPECT_EQ (button.getState(), Button::buttonOver);

    button.mouseExit (mouseEvent (button, { 50.0f, 5.0f }));
    EXPECT_EQ ((int) params.getNonAutomatableValue (13), -1);
    EXPECT_EQ (button.getState(), Button::buttonNormal);

    // A hinted component with no hint parameter set still shows hover and writes nothing.
    Qv_ComponentWithHint<TextButton> quiet;
    quiet.setVisible (true);
    quiet.mouseEnter (mouseEvent (quiet, { 5.0f, 5.0f }));
    EXPECT_EQ (quiet.getState(), Button::buttonOver);
    EXPECT_EQ ((int) params.getNonAutomatableValue (13), -1);

    Qv_ComponentWithHint<Component> plainComponent;
    // onHoverChanged receives true on enter and false on exit, in that order.
    plainComponent.onHoverChanged = [&seen] (bool entered) { seen.push_back (entered ? 1 : 0); };
    plainComponent.mouseEnter (mouseEvent (plainComponent, {}));
    plainComponent.mouseExit (mouseEvent (plainComponent, {}));
    EXPECT_EQ (seen, (std::vector<int> { 1, 0 }));
}
