// The spectrum screen: its scale row, its other settings, its layout and its meter slot.

#include "QvGuiTestHarness.h"
#include "QvScreenTestSupport.h"

#include "hub/gui/screens/QVTL_RtaScr.h"
#include "hub/gui/screens/QVTL_ScreenLayout.h"

namespace
{
using namespace screentest;
using namespace qvtest::gui;
using Panel = QVTL_RtaScr::RTA_SettingsPanel;

// Wraps the given values in a MemoryBlock var, one byte per value, so a test can write a scale
// parameter as binary data; -6, for example, lands as the byte 0xFA.
juce::var block (std::initializer_list<int> bytes)
{
    juce::MemoryBlock b;
    for (auto v : bytes)
        b.append (&v, 1); // the low byte, as a signed 8-bit mark
    return b;
}

// Reads the bytes back as signed 8-bit values, the inverse of block; a var that holds no binary
// data, such as an int, gives an empty vector.
std::vector<int> marksOf (const juce::var& value)
{
    std::vector<int> marks;
    if (const auto* b = value.getBinaryData())
        for (size_t i = 0; i < b->getSize(); ++i)
            marks.push_back ((juce::int8) (*b)[i]);
    return marks;
}

// Fixture that owns one spectrum screen; make replaces any earlier one, builds it for the given
// side and gives it the 800 x 480 bounds the layout checks expect.
struct SpectrumScreen : HubFixture
{
    QVTL_RtaScr& make (int side = 0)
    {
        screen = std::make_unique<QVTL_RtaScr> (hub, side);
        screen->setBounds (0, 0, 800, 480);
        return *screen;
    }

    std::unique_ptr<QVTL_RtaScr> screen;
};

TEST_F (SpectrumScreen, TheScaleRowShowsOnlyANineByteBlockByItsLastMark)
{
    auto& s = make();
    auto& row = s.panel.getSwitch (0);

    struct Case
    {
        const char* what;
        juce::var value;
        int shown;
    };
    // The cases run in order on one screen, so a value the row refuses is checked against the case
    // before it: the int and the eight-byte block both leave index 1 from the -48 block. Only the
    // ninth mark decides, so the block of zeros ending -24 still shows 2, while a nine-byte block
    // ending -10 and the ten-byte block both show 0.
    const Case cases[] = {
        { "48 block", block ({ 0, -6, -12, -18, -24, -30, -36, -42, -48 }), 1 },
        { "an int", 5, 1 },
        { "8 bytes", block ({ 0, -3, -6, -9, -12, -15, -18, -21 }), 1 },
        { "24 block", block ({ 0, -3, -6, -9, -12, -15, -18, -21, -24 }), 2 },
        { "ends -96", block ({ 0, -12, -24, -36, -48, -60, -72, -84, -96 }), 0 },
        { "24 again", block ({ 0, 0, 0, 0, 0, 0, 0, 0, -24 }), 2 },
        { "ends -10", block ({ 0, -1, -2, -3, -4, -5, -6, -8, -10 }), 0 },
        { "10 bytes", block ({ 0, -6, -12, -18, -24, -30, -36, -42, -48, 0 }), 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set (ParamId::spectrumScale.left, c.value);
        EXPECT_EQ (row.getSelectedIndex(), c.shown);
    }
}

TEST_F (SpectrumScreen, EachScaleChoiceWritesItsMarks)
{
    auto& s = make (1);
    auto& row = s.panel.getSwitch (0);

    // Indexed by choice: 0 writes the marks down to -96, 1 down to -48 and 2 down to -24; the
    // click order 1, 2, 0, 1 changes the selection at every step. The screen is made for side 1
    // and writes the right-hand scale parameter.
    const std::vector<int> expected[] = { { 0, -12, -24, -36, -48, -60, -72, -84, -96 },
                                          { 0, -6, -12, -18, -24, -30, -36, -42, -48 },
                                          { 0, -3, -6, -9, -12, -15, -18, -21, -24 } };
    for (const auto choice : { 1, 2, 0, 1 })
    {
        SCOPED_TRACE (choice);
        click (row, row.getSegment (choice).getCentre());
        EXPECT_EQ (marksOf (get (ParamId::spectrumScale.right)), expected[choice]);
        EXPECT_EQ (row.getSelectedIndex(), choice);
        // The ruler's floor is the last mark, so choice 1 sets dbMinimum to -48.
        EXPECT_EQ (s.spectrum.getRuler().dbMinimum, (float) expected[choice].back()) << "the meter follows";
    }
    // A choice of -3, outside 0..2, yields the same marks as choice 0.
    EXPECT_EQ (marksOf (Panel::scaleMarksOf (-3)), expected[0]);
}

TEST_F (SpectrumScreen, ColoursAndPeaksFollowTheirRows)
{
    auto& s = make();
    for (const auto& [row, param] :
         { std::pair (1, ParamId::spectrumScaleColour.left), std::pair (2, ParamId::spectrumShowPeaks.left) })
    {
        SCOPED_TRACE (row);
        auto& sw = s.panel.getSwitch (row);
        for (const auto on : { false, true })
        {
            set (param, on);
            // A true value selects segment 0; false leaves no segment selected, index -1.
            EXPECT_EQ (sw.getSelectedIndex(), on ? 0 : -1);
        }
        // The loop above last wrote true, so the first click turns the parameter to 0 and the
        // second back to 1.
        click (sw, sw.getSegment (0).getCentre());
        EXPECT_EQ ((int) get (param), 0);
        click (sw, sw.getSegment (0).getCentre());
        EXPECT_EQ ((int) get (param), 1);
    }
    set (ParamId::spectrumShowPeaks.left, false);
    EXPECT_FALSE (s.spectrum.showsPeaks());
}

TEST_F (SpectrumScreen, ADropFillsTheSlotAndTheNameOnly)
{
    auto& s = make (1);
    EXPECT_EQ (s.getName(), "RTA window");
    EXPECT_EQ (s.spectrum.getBounds(), QVTL_ScreenLayout::displayArea());
    // The tab button sits just left of the screen's own area, at x -29.
    EXPECT_EQ (s.tab.button.getBounds(), juce::Rectangle<int> (-29, 170, 28, 140));
    EXPECT_EQ (s.mScreenType, 9);

    juce::NodeEntry node;
    node.nodeId = 77;
    node.isStereo = 0;
    node.setLabel ("Mono kick");
    // A mono node entry, isStereo 0, dragged as a var payload with no source component.
    const juce::DragAndDropTarget::SourceDetails drag (node.toVar(), nullptr, {});
    ASSERT_TRUE (s.isInterestedInDragSource (drag));
    s.itemDragEnter (drag);
    EXPECT_TRUE (s.getHintText().isEmpty()) << "a spectrum takes a mono node";
    s.itemDropped (drag);

    // The drop writes the node, its label and its colour only into the right-side parameters; the
    // left slot keeps node id 0.
    EXPECT_EQ (juce::NodeEntry::fromVar (get (ParamId::spectrumSlot.right)).nodeId, 77);
    EXPECT_EQ (get (ParamId::spectrumNodeName.right).toString(), "Mono kick");
    EXPECT_FALSE (get (ParamId::spectrumNodeColour.right).isBool())
        << "the node colour parameter holds no stereo flag";
    EXPECT_EQ (juce::NodeEntry::fromVar (get (ParamId::spectrumSlot.left)).nodeId, 0);
}

TEST_F (SpectrumScreen, RendersEachScale)
{
    auto& s = make();
    for (const auto choice : { 0, 1, 2 })
    {
        set (ParamId::spectrumScale.left, Panel::scaleMarksOf (choice));
        const auto image = render (s);
        // Each picture is named by the depth of its scale: choice 0 is 96, 1 is 48 and 2 is 24.
        const auto name =
            juce::String ("spectrum_screen_") + juce::String (choice == 0 ? 96 : (choice == 1 ? 48 : 24));
        writeRender (image, name);
        EXPECT_TRUE (sameColour (pixelAt (image, 5, 5), juce::Colour (0xff0b0909), 2));
    }

    // Opening the panel goes through the tab's click, the pending messages and the animator, each
    // run to the end before the render so the card is in its final place.
    s.tab.button.triggerClick();
    qvtest::pumpPending();
    finishAll (s.animator);
    const auto panel = render (s);
    writeRender (panel, "spectrum_screen_panel");
    EXPECT_EQ (s.panel.title, "RTA");
    EXPECT_EQ (s.panel.card, juce::Rectangle<float> (170.0f, 10.0f, 460.0f, 250.0f));
}
} // namespace
