/*
 * Tests a colour picker window and the picker inside it. The picker snaps any colour to the
 * nearest of 96 table colours, with the lower index winning ties. It notifies listeners only after
 * a swatch click, and only once the message loop runs. The window closes through a posted request
 * after removing listeners, scales with the editor's scale value, and has no picker without a
 * QvPluginEditor. The fixture builds a processor whose editor holds five values, with the scale at
 * index 1. Its window ignores focus changes and counts closes through onCloseWindowFunc.
 */
#include "QvGuiTestHarness.h"
#include "QvMessagePump.h"
#include "gui_toolkit/DrakColourPickerWindow.h"
#include "gui_toolkit/QvLookAndFeel.h"

using namespace juce;
using namespace qvtest::gui;

namespace
{
// A stereo-output plugin instance. editorScale sets the editor's scale value, and makesEditor
// chooses between a QvPluginEditor and a generic editor.
struct Processor : QvPluginInstance
{
    explicit Processor (double scale, bool withEditor = true)
        : QvPluginInstance (std::make_unique<QvParamsManager>(),
                            BusesProperties().withOutput ("Output", AudioChannelSet::stereo()),
                            "QV Dialrack")
        , editorScale (scale)
        , makesEditor (withEditor)
    {
    }

    bool hasEditor() const override { return true; }

    AudioProcessorEditor* createEditor() override
    {
        // The generic editor lets a test show that the window builds a picker only for a
        // QvPluginEditor.
        if (! makesEditor)
            return new GenericAudioProcessorEditor (*this);

        // the hub's layout: five values, the scale at index 1
        auto* editor = new QvPluginEditor (*this);
        for (auto v : { var (false), var (editorScale), var (10.0), var (1.0), var() })
            editor->addEditorParameter (v);
        editor->setScaleParameterIndex (1);
        return editor;
    }

    const double editorScale;
    const bool makesEditor;
};

// Counts change callbacks and records the sending picker's colour at that moment. The dynamic_cast
// ignores other broadcasters.
struct CountingListener : DrakColourPicker::Listener
{
    void changeListenerCallback (ChangeBroadcaster* source) override
    {
        ++calls;
        if (auto* picker = dynamic_cast<DrakColourPicker*> (source))
            lastColour = picker->getCurrentColour();
    }

    int calls = 0;
    Colour lastColour;
};

// The tests share one X display with other test processes, which take the keyboard focus at
// will; a window that closes on a lost focus would close under them.
struct FocusBlindPickerWindow : DrakColourPickerWindow
{
    using DrakColourPickerWindow::DrakColourPickerWindow;
    void activeWindowStatusChanged() override {}
    void globalFocusChanged (Component*) override {}
};

struct ColourPickerTest : ::testing::Test
{
    ColourPickerTest()
    {
        // The editor must exist before the window is built: without an active editor the window
        // has no picker, as the last tests show.
        processor.createEditorIfNeeded();
        window = std::make_unique<FocusBlindPickerWindow> (processor);
        window->onCloseWindowFunc = [this] { ++closes; };
    }

    // The window goes first, while the editor it was built from still exists. The test then
    // deletes the editor itself, playing the host's part.
    ~ColourPickerTest() override
    {
        window.reset();
        delete processor.getActiveEditor();
    }

    // Dereferences without a check, so it is valid only while the window still has a picker.
    // Closing sets it to null.
    DrakColourPicker& picker() { return *window->getPicker(); }

    // The centre of a swatch in the picker's coordinates, used to aim synthetic clicks.
    Point<float> swatchCentre (int index) { return picker().getSwatchBounds (index).getCentre().toFloat(); }

    // Declared first, so it is destroyed last, after the window and processor that use it.
    QvLookAndFeel look { QvLookAndFeel::getHubEditorColourScheme() };
    Processor processor { 1.0 };
    std::unique_ptr<FocusBlindPickerWindow> window;
    int closes = 0;
};
} // namespace

TEST_F (ColourPickerTest, NearestSwatchByRedGreenBlueWithTheLowerIndexWinningTies)
{
    // Exact table colours select their own index, here 0, 87 and 95. Alpha 0 still selects 0, and
    // a colour one blue step away from entry 0 also selects 0.
    const std::pair<uint32, int> cases[] = {
        { 0xffef4206, 0 },  { 0xff0a95cc, 3 * 24 + 15 },
        { 0xffcf049c, 95 }, { 0x00ef4206, 0 }, // alpha plays no part
        { 0xffef4207, 0 },
    };
    for (const auto& [argb, index] : cases)
    {
        picker().setCurrentColour (Colour (argb), false);
        EXPECT_EQ (picker().getSelectedIndex(), index) << String::toHexString ((int) argb);
        // After snapping, the current colour is the whole table entry, not the colour that was
        // passed in.
        EXPECT_EQ (picker().getCurrentColour(), Colour (DrakColourPicker::swatchColours[(size_t) index]));
    }

    // a colour half-way between two entries, nearer to no third one, picks the lower index
    auto distance = [] (Colour a, Colour b)
    {
        const int dr = a.getRed() - b.getRed(), dg = a.getGreen() - b.getGreen(),
                  db = a.getBlue() - b.getBlue();
        // The squared distance in red, green and blue, with alpha left out.
        return dr * dr + dg * dg + db * db;
    };
    bool foundTie = false;
    for (int i = 0; i < 96 && ! foundTie; ++i)
    {
        for (int j = i + 1; j < 96 && ! foundTie; ++j)
        {
            const Colour a (DrakColourPicker::swatchColours[(size_t) i]),
                b (DrakColourPicker::swatchColours[(size_t) j]);
            // Skips pairs whose channel sums are odd, because only an exact integer midpoint is
            // equally far from both colours.
            if ((a.getRed() + b.getRed()) % 2 || (a.getGreen() + b.getGreen()) % 2
                || (a.getBlue() + b.getBlue()) % 2)
                continue;
            const auto middle = Colour ((uint8) ((a.getRed() + b.getRed()) / 2),
                                        (uint8) ((a.getGreen() + b.getGreen()) / 2),
                                        (uint8) ((a.getBlue() + b.getBlue()) / 2));
            // Accepts the midpoint only if no table entry is strictly nearer than the pair, so i
            // and j really tie.
            bool nearest = true;
            for (int k = 0; k < 96; ++k)
                if (distance (Colour (DrakColourPicker::swatchColours[(size_t) k]), middle)
                    < distance (a, middle))
                    nearest = false;
            if (! nearest)
                continue;

            foundTie = true;
            picker().setCurrentColour (middle, false);
            // Only the first tie found is checked, because both loops stop on foundTie.
            EXPECT_EQ (picker().getSelectedIndex(), i) << i << " and " << j;
        }
    }
    // Fails if the table holds no such pair, so the tie check cannot pass vacuously.
    EXPECT_TRUE (foundTie);
}

TEST_F (ColourPickerTest, SettingAColourQuietlyPicksATableColourAndTellsNobody)
{
    CountingListener listener;
    picker().addChangeListener (&listener);
    picker().setCurrentColour (Colour (0xff98cfc9), false);
    qvtest::pumpPending();

    // The colour 0xff98cfc9 is not in the table, so it is replaced by a table entry.
    EXPECT_NE (picker().getCurrentColour(), Colour (0xff98cfc9));
    EXPECT_TRUE (std::find (DrakColourPicker::swatchColours.begin(),
                            DrakColourPicker::swatchColours.end(),
                            picker().getCurrentColour().getARGB())
                 != DrakColourPicker::swatchColours.end());
    // Even after pumping, no listener was told about the change.
    EXPECT_EQ (listener.calls, 0);
    // The listener is local, so it is removed before it goes out of scope.
    picker().removeAllListeners();
}

TEST_F (ColourPickerTest, SwatchClickNotifiesOnceLaterAndAGapClickNobody)
{
    CountingListener listener;
    picker().addChangeListener (&listener);

    const auto first = picker().getSwatchBounds (0), second = picker().getSwatchBounds (1);
    // The midpoint between swatches 0 and 1, at the row's centre height, lies on no swatch.
    const Point<float> gap ((float) (first.getRight() + second.getX()) * 0.5f, (float) first.getCentreY());
    picker().mouseDown (mouseEvent (picker(), gap));
    qvtest::pumpPending();
    EXPECT_EQ (listener.calls, 0);

    picker().mouseDown (mouseEvent (picker(), swatchCentre (30)));
    // The click only queues the notification, and the listener runs later from the message loop.
    EXPECT_EQ (listener.calls, 0) << "not inside the click";
    qvtest::pumpUntil ([&listener] { return listener.calls > 0; });
    // Pumps again after the first call to show that no second notification follows.
    qvtest::pumpPending();
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (listener.lastColour, Colour (DrakColourPicker::swatchColours[30]));
    picker().removeAllListeners();
}

TEST_F (ColourPickerTest, EscapeClosesUnlessAModifierIsHeldAndCloseRemovesListenersFirst)
{
    // With Shift held, Escape is not consumed and nothing closes.
    EXPECT_FALSE (window->keyPressed (KeyPress (KeyPress::escapeKey, ModifierKeys::shiftModifier, 0)));
    qvtest::pumpPending();
    EXPECT_EQ (closes, 0);

    CountingListener listener;
    DrakColourPicker::ColourSwatchButton swatch;
    picker().addChangeListener (&listener);
    swatch.active = true;
    picker().attachSwatch (&swatch);

    bool listenersGoneAtClose = false;
    // Replaces the fixture's callback so it can also check, at the moment of closing, that the
    // picker is gone and the swatch has been deactivated.
    window->onCloseWindowFunc = [&]
    {
        ++closes;
        listenersGoneAtClose = window->getPicker() == nullptr && ! swatch.active;
    };

    EXPECT_TRUE (window->keyPressed (KeyPress (KeyPress::escapeKey)));
    window->closeButtonPressed();
    // Both requests are only posted. The close runs from the message loop, once, even though
    // Escape and the button both asked for it.
    EXPECT_EQ (closes, 0) << "closing is posted";
    qvtest::pumpUntil ([this] { return closes > 0; });
    EXPECT_TRUE (listenersGoneAtClose);
    qvtest::pumpPending();
    // Closing detaches the listener without notifying it.
    EXPECT_EQ (listener.calls, 0);
    EXPECT_EQ (closes, 1) << "Escape and the close button together close once";
}

TEST_F (ColourPickerTest, PickerSizeFollowsTheEditorScale)
{
    // At scale 1 the picker is 769 x 150. At scale 2 below, every size doubles, to 1538 x 300.
    EXPECT_EQ (picker().getBounds().getWidth(), 769);
    EXPECT_EQ (picker().getHeight(), 150);

    Processor twice (2.0);
    twice.createEditorIfNeeded();
    {
        // The window is scoped so it is destroyed before the editor it reads is deleted.
        DrakColourPickerWindow large (twice);
        EXPECT_EQ (large.getPicker()->getWidth(), 1538);
        EXPECT_EQ (large.getPicker()->getHeight(), 300);
        EXPECT_EQ (large.getPicker()->getCloseButton().getBounds(), Rectangle<int> (16, 16, 36, 36));
    }
    delete twice.getActiveEditor();
}

TEST_F (ColourPickerTest, WithoutAFrameworkEditorTheWindowIsEmpty)
{
    Processor none (1.0);
    // No editor was ever created for this processor, so the window has no picker.
    DrakColourPickerWindow noEditor (none);
    EXPECT_EQ (noEditor.getPicker(), nullptr);

    Processor generic (1.0, false);
    generic.createEditorIfNeeded();
    {
        DrakColourPickerWindow otherEditor (generic);
        EXPECT_EQ (otherEditor.getPicker(), nullptr);
        // With a generic editor there is no picker either, and the window background is opaque
        // black.
        EXPECT_EQ (otherEditor.getBackgroundColour(), Colour (0xff000000));
    }
    delete generic.getActiveEditor();
}

TEST_F (ColourPickerTest, SwatchGradientUsesTheColourOverlayArithmetic)
{
    // the Part's arithmetic: result alpha 255 - ((255 - a) * 204) / 256, d = (a * 204) / that
    // alpha, each channel (c * d) / 256, all divisions rounding down
    auto expected = [] (uint32 argb) -> Colour
    {
        // Worked example for 0x80ffffff, where a = 128. The result alpha is 255 - (127 * 204) /
        // 256 = 255 - 101 = 154. Then d = (128 * 204) / 154 = 169, and each channel is (255 * 169)
        // / 256 = 168.
        const Colour c (argb);
        const int a = c.getAlpha();
        // Alpha 0 is its own case with a fixed result. This also avoids using d with a zero alpha.
        if (a == 0)
            return Colour (0x33000000);
        const int resultAlpha = 255 - ((255 - a) * 204) / 256;
        const int d = (a * 204) / resultAlpha;
        return Colour ((uint8) ((c.getRed() * d) / 256),
                       (uint8) ((c.getGreen() * d) / 256),
                       (uint8) ((c.getBlue() * d) / 256),
                       (uint8) resultAlpha);
    };

    for (uint32 argb : { 0xffef4206u, 0xff98cfc9u, 0x80ffffffu, 0x00123456u, 0xff000000u, 0x01ffffffu })
        EXPECT_EQ (DrakColourPicker::ColourSwatchButton::gradientBottomFor (Colour (argb)), expected (argb))
            << String::toHexString ((int) argb);
}

TEST_F (ColourPickerTest, DestroyedListenerAndSwatchDetachThemselves)
{
    auto listener = std::make_unique<CountingListener>();
    auto swatch = std::make_unique<DrakColourPicker::ColourSwatchButton>();
    picker().addChangeListener (listener.get());
    swatch->active = true;
    picker().attachSwatch (swatch.get());
    EXPECT_EQ (picker().getNumAttachedSwatches(), 1);

    // a settings panel goes (its screen rebuilt) while the window stays open
    listener.reset();
    swatch.reset();
    EXPECT_EQ (picker().getNumAttachedSwatches(), 0);

    // A click after the listener is gone must reach nothing freed. Pumping delivers any queued
    // notification.
    picker().mouseDown (mouseEvent (picker(), swatchCentre (12)));
    qvtest::pumpPending();
    window->requestClose();
    qvtest::pumpUntil ([this] { return closes > 0; });
    EXPECT_EQ (window->getPicker(), nullptr);
}

TEST_F (ColourPickerTest, RenderWithRingAndSwatchStates)
{
    picker().setCurrentColour (Colour (0xff0bafec), false);
    const auto image = render (picker());
    writeRender (image, "colour_picker");
    const auto selected = picker().getSwatchBounds (picker().getSelectedIndex());
    // More than 20 pixels near the selected swatch, within 3 px of it, must match the ring colour
    // within 8.
    EXPECT_GT (countColour (image, selected.expanded (3), Colour (0xffeeeeee), 8), 20) << "selection ring";

    Component row;
    row.setSize (200, 40);
    DrakColourPicker::ColourSwatchButton states[4];
    for (int i = 0; i < 4; ++i)
    {
        states[i].setBounds (10 + i * 45, 8, 36, 24);
        states[i].setColour (Colour (0xffef4206));
        // Swatch 0 is flat, and the other three use the gradient with one state each: over,
        // pressed and active.
        states[i].useGradient = i != 0;
        row.addAndMakeVisible (states[i]);
    }
    states[1].over = true;
    states[2].pressed = true;
    states[3].active = true;
    // Written only for inspection. Nothing here is asserted.
    writeRender (render (row), "colour_swatches");
}
