/*
 * Tests the editor's main view: how a stored colour becomes the swatch and its hex and RGB texts,
 * the fixed layout and fonts, committing or discarding the name label and how the link cuts or
 * numbers it, the single picker the swatch opens, and which picker choices are written back. Every
 * case opens the editor through EditorFixture and works on the node's non-automatable parameters,
 * so the view is reached only after open().
 */
#include "NodeEditorTestSupport.h"

using namespace juce;
using namespace qvtest::gui;
using nodetest::EditorFixture;
using nodetest::SetRecorder;
namespace Id = DrakNodeParamId;

namespace
{
struct NodeMainView
    : nodetest::LinkTest
    , EditorFixture
{
    // Valid only while an editor is open, since it goes through the fixture's editor.
    DrakNode_MainView& view() { return editor->getMainView(); }
};
} // namespace

TEST_F (NodeMainView, ColourTexts)
{
    struct Case
    {
        int stored;
        uint32 shown;
        const char* hex;
        const char* rgb;
    };
    // Alpha is always forced to full: 0 shows opaque black, -1 with every bit set shows white, and
    // 0x00012345 shows 0xff012345 with its leading zero kept in "# 012345", its RGB 1, 35 and 69.
    const Case cases[] = {
        { (int) 0xff98cfc9, 0xff98cfc9, "# 98CFC9", "RGB (152, 207, 201)" },
        { 0, 0xff000000, "# 000000", "RGB (0, 0, 0)" },
        { 0x00012345, 0xff012345, "# 012345", "RGB (1, 35, 69)" }, // alpha forced, zeros kept
        { -1, 0xffffffff, "# FFFFFF", "RGB (255, 255, 255)" },
    };

    open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hex);
        // Each set reaches the open view at once, with no reopening.
        set (Id::instanceColour, c.stored);
        EXPECT_EQ (view().getColour(), c.shown);
        EXPECT_EQ (view().getHexLabel().getText(), c.hex);
        EXPECT_EQ (view().getRgbLabel().getText(), c.rgb);
        EXPECT_EQ (view().getSwatch().getColour(), Colour (c.shown));
    }

    // a view opened on a stored colour shows it at once
    set (Id::instanceColour, 0);
    // Reopening after 0 was stored shows black at once, so a new view reads the stored colour when
    // it is made.
    close();
    open();
    EXPECT_EQ (view().getColour(), 0xff000000u);
    EXPECT_EQ (view().getHexLabel().getText(), "# 000000");
}

TEST_F (NodeMainView, Layout)
{
    open();
    EXPECT_EQ (view().getNameLabel().getBounds(), Rectangle<int> (58, 124, 226, 84));
    EXPECT_EQ (view().getSwatch().getBounds(), Rectangle<int> (300, 124, 150, 68));
    EXPECT_EQ (view().getHexLabel().getBounds(), Rectangle<int> (300, 198, 52, 16));
    EXPECT_EQ (view().getRgbLabel().getBounds(), Rectangle<int> (366, 198, 100, 16));
    EXPECT_EQ (view().getAnchor().getBounds(), Rectangle<int> (0, 271, 512, 70));
    EXPECT_FLOAT_EQ (view().getNameLabel().getFont().getHeight(), 33.6f);
    EXPECT_FLOAT_EQ (view().getHexLabel().getFont().getHeight(), 10.24f);
    EXPECT_FALSE (view().getNameLabel().isEditableOnSingleClick());
    EXPECT_TRUE (view().getNameLabel().isEditableOnDoubleClick());
    EXPECT_FALSE (view().getHexLabel().isEditable());
    EXPECT_FALSE (view().getRgbLabel().isEditable());

    const auto background = DrakNode_MainView::getBackground();
    EXPECT_EQ (background.getWidth(), 1536);
    EXPECT_EQ (background.getHeight(), 1024);
    // The image found under backgroundHash in the cache is the same one, so it is built only once.
    EXPECT_TRUE (ImageCache::getFromHashCode (DrakNode_MainView::backgroundHash) == background)
        << "composed once and shared";
}

TEST_F (NodeMainView, ReturnCommitsTheLabelAndLosingFocusDiscardsIt)
{
    open();
    auto& label = view().getNameLabel();

    // The third argument picks Return, which commits the text, or losing focus, which discards it.
    editLabel (label, "Bass DI", true);
    EXPECT_EQ (get (Id::instanceLabel).toString(), "Bass DI");
    // A committed label reaches the parameter, the link's writer and the label alike.
    EXPECT_EQ (node->getShmWriter().getFinalLabel(), "Bass DI");
    EXPECT_EQ (label.getText(), "Bass DI");

    editLabel (label, "Not kept", false);
    EXPECT_EQ (get (Id::instanceLabel).toString(), "Bass DI");
    EXPECT_EQ (label.getText(), "Bass DI");

    // the link keeps 31 bytes, cut on a character: the view shows what it keeps
    const String typed = String::repeatedString ("ab", 15) + String (CharPointer_UTF8 ("\xc3\xa9xyz"));
    editLabel (label, typed, true);
    const String kept = String::repeatedString ("ab", 15);
    EXPECT_EQ (node->getShmWriter().getFinalLabel(), kept);
    EXPECT_EQ (label.getText(), kept);
    EXPECT_EQ (get (Id::instanceLabel).toString(), kept);

    // A value set from outside the view replaces the label's text too.
    set (Id::instanceLabel, "From the host");
    EXPECT_EQ (label.getText(), "From the host");
}

TEST_F (NodeMainView, ClickingTheSwatchTwiceOpensOnePickerCentredOnTheBottom)
{
    for (const double scale : { 1.0, 2.0 })
    {
        SCOPED_TRACE (scale);
        set (Id::editorSize, scale);
        auto& ed = open();
        ed.addToDesktop (0);
        ed.setTopLeftPosition (500, 200); // room around the view: a window is kept on screen
        ed.setVisible (true);

        click (view().getSwatch(), { 20.0f, 20.0f });
        auto* window = view().getPickerWindow();
        ASSERT_NE (window, nullptr);
        click (view().getSwatch(), { 20.0f, 20.0f });
        // A second click while the picker is up keeps the same window.
        EXPECT_EQ (view().getPickerWindow(), window) << "one picker";

        // The picker window is 769 x 150 at scale 1 and doubles at scale 2.
        EXPECT_EQ (window->getWidth(), scale == 1.0 ? 769 : 1538);
        EXPECT_EQ (window->getHeight(), scale == 1.0 ? 150 : 300);
        // The window is centred on the anchor, the 70-pixel strip along the view's bottom.
        EXPECT_EQ (window->getScreenBounds().getCentre(), view().getAnchor().getScreenBounds().getCentre());
        ASSERT_NE (window->getPicker(), nullptr);
        EXPECT_EQ (window->getPicker()->getNumAttachedSwatches(), 1);
        EXPECT_TRUE (view().getSwatch().active);

        window->requestClose();
        // Closing is requested and done asynchronously, hence the wait before clicking again.
        ASSERT_TRUE (qvtest::pumpUntil ([this] { return view().getPickerWindow() == nullptr; }));
        click (view().getSwatch(), { 20.0f, 20.0f });
        EXPECT_NE (view().getPickerWindow(), nullptr) << "a new one after closing";
        close();
    }
}

TEST_F (NodeMainView, ChoosingInThePickerWritesOnlyANewColour)
{
    // Any two different palette entries serve; one is stored, the other chosen.
    const auto shown = DrakColourPicker::swatchColours[17];
    const auto other = DrakColourPicker::swatchColours[60];
    set (Id::instanceColour, (int) shown);
    open();
    // The recorder is added after open(), so it hears only the writes made by the picker.
    SetRecorder writes (params(), Id::instanceColour);

    view().openColourPicker (Colour (view().getColour()));
    auto* window = view().getPickerWindow();
    ASSERT_NE (window, nullptr);
    auto* picker = window->getPicker();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->getCurrentColour(), Colour (shown));

    // the picker notifies asynchronously; its message is delivered here directly
    view().changeListenerCallback (picker);
    // Choosing the colour already shown writes nothing.
    EXPECT_TRUE (writes.values.isEmpty()) << "the colour already shown writes nothing";

    picker->setCurrentColour (Colour (other), false);
    view().changeListenerCallback (picker);
    ASSERT_EQ (writes.values.size(), 1);
    // The written value, the view and the link's writer all carry the chosen colour with full
    // alpha forced.
    EXPECT_EQ ((uint32) (int) writes.values[0], other | 0xff000000u);
    EXPECT_EQ (view().getColour(), other | 0xff000000u);
    EXPECT_EQ (view().getHexLabel().getText(), DrakNode_MainView::hexText (other));
    EXPECT_EQ (node->getShmWriter().getColour(), other | 0xff000000u) << "the link publishes it";
}

TEST_F (NodeMainView, ALabelTheLinkNumbersIsShownAfterReturn)
{
    ASSERT_TRUE (openHub());
    // A fake node on the same segment claims a slot under the label "Kick" before this node
    // connects.
    shmtest::FakeNode other { &segment() };
    ASSERT_EQ (other.claim (0x51, 0, seconds.now, "Kick"), 0);
    node->getShmWriter().connect (false);
    qvtest::pumpPending();
    ASSERT_NE (node->getShmWriter().getSlotHandle(), nullptr);

    open();
    auto& label = editor->getMainView().getNameLabel();
    // Typing the label another node already holds makes the link number it, and the view and
    // parameter show "Kick-2" after Return.
    editLabel (label, "Kick", true);
    EXPECT_EQ (label.getText(), "Kick-2");
    EXPECT_EQ (get (Id::instanceLabel).toString(), "Kick-2");
    // The writer is disconnected before the fixture destroys the node.
    node->getShmWriter().disconnect();
}
