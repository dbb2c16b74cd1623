// The hub's menu bar on its own: which controls it shows, its layout, the brightness slider, the
// meter-chooser toggle, the hidden controls that still follow their parameters and post their
// commands, and renders of the bar.

#include "MenuBarFixture.h"

namespace
{
using namespace qvtest;
using namespace qvtest::gui;
namespace ParamId = Drak_ParamId;
using juce::QvMainMenu;

using HubMenuBarTest = MenuBarFixture;

// Returns only the direct children that are visible, in child order.
std::vector<juce::Component*> visibleChildren (juce::Component& parent)
{
    std::vector<juce::Component*> shown;
    for (auto* child : parent.getChildren())
        if (child->isVisible())
            shown.push_back (child);
    return shown;
}

TEST_F (HubMenuBarTest, ShowsExactlyFourControlsAfterAnyResize)
{
    const std::vector<juce::Component*> expected { &bar->getListButton (QvMainMenu::menuButton),
                                                   &bar->getUsbButton(),
                                                   &bar->meterChooserButton,
                                                   &bar->brightnessSlider };

    // The sizes cover full scale, double scale, half scale (612 x 13) and a width too narrow for
    // the layout.
    for (const auto& [width, height] :
         std::vector<std::pair<int, int>> { { 1224, 25 }, { 2448, 50 }, { 612, 13 }, { 100, 25 } })
    {
        bar->setSize (width, height);
        auto shown = visibleChildren (*bar);
        // is_permutation ignores order. The size check below shows that the hidden controls are
        // not children at all, rather than children set invisible.
        EXPECT_TRUE (std::is_permutation (shown.begin(), shown.end(), expected.begin(), expected.end()))
            << width << " x " << height;
        EXPECT_EQ (shown.size(), bar->getChildren().size()) << "the hidden controls are no children";
        EXPECT_EQ (bar->referenceAudioButton.getParentComponent(), nullptr);
    }
}

TEST_F (HubMenuBarTest, LayoutAtHeight25)
{
    // r0 = 25 means the menu button is one bar-height square at the left edge. r5 and x1 are read
    // from the bar so that the expected positions follow its layout.
    const int r5 = bar->getListButton (QvMainMenu::resetButton).getRight();
    const int r0 = bar->getListButton (QvMainMenu::menuButton).getRight();
    const int x1 = bar->getListButton (QvMainMenu::undoButton).getX();
    ASSERT_EQ (r0, 25);

    // Slider: w = 10, at R5 + 110 and centred in the height; chooser: USB x (1194) - 25 - 10.
    EXPECT_EQ (bar->brightnessSlider.getBounds(), juce::Rectangle<int> (r5 + 110, 7, 160, 10));
    EXPECT_EQ (bar->getUsbButton().getX(), 1194);
    EXPECT_EQ (bar->meterChooserButton.getBounds(), juce::Rectangle<int> (1159, 0, 25, 25));
    // The chooser icon is 0.65 of the 25-high bar (16.25) and centred vertically at 12.5.
    const auto icon = bar->meterChooserButton.getShape().getBounds();
    EXPECT_NEAR (icon.getHeight(), 16.25f, 0.01f);
    EXPECT_NEAR (icon.getCentreY(), 12.5f, 0.01f);

    // The hidden preset controls keep their places: the name 0.17 W wide and centred between the
    // menu button and the group, an arrow on each side.
    const int nameWidth = (int) (0.17f * 1224.0f);
    const int nameX = (int) (((float) (x1 - r0) - 0.17f * 1224.0f) * 0.5f + (float) r0);
    EXPECT_EQ (bar->presetNameButton.getBounds(), juce::Rectangle<int> (nameX, 0, nameWidth, 25));
    EXPECT_EQ (bar->previousPresetButton.getBounds(), juce::Rectangle<int> (nameX - 25, 0, 25, 25));
    EXPECT_EQ (bar->nextPresetButton.getBounds(), juce::Rectangle<int> (nameX + nameWidth, 0, 25, 25));
    // The name font is 15 high and the arrow icon 10 high at bar height 25.
    EXPECT_FLOAT_EQ (bar->presetNameButton.getFont().getHeight(), 15.0f);
    EXPECT_NEAR (bar->nextPresetButton.getShape().getBounds().getHeight(), 10.0f, 0.01f);

    // The reference-audio toggle, never shown, centred between R5 and the chooser at its text
    // width in a font as high as the bar; its own font is left as it was.
    const int u = bar->referenceAudioButton.getWidthForHeight (25.0f);
    // Integer division centres the button in the space between r5 and the chooser's x 1159,
    // dropping any odd pixel.
    EXPECT_EQ (bar->referenceAudioButton.getBounds(),
               juce::Rectangle<int> (r5 + (1159 - r5 - u) / 2, 0, u, 25));
}

TEST_F (HubMenuBarTest, BrightnessSliderTextsAndTypedValues)
{
    auto& slider = bar->brightnessSlider;
    EXPECT_EQ (slider.getName(), "BRIGHT");
    EXPECT_EQ (slider.getRange(), juce::Range<double> (0.0, 100.0));
    EXPECT_DOUBLE_EQ (slider.getInterval(), 0.1);
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), 50.0);
    // A return value of 50 is set, but double-click return itself is off.
    EXPECT_FALSE (slider.isDoubleClickReturnEnabled());

    // Whole numbers, ties to the even neighbour.
    for (const auto& [value, text] : std::vector<std::pair<double, const char*>> { { 100.0, "100 %" },
                                                                                   { 0.4, "0 %" },
                                                                                   { 50.0, "50 %" },
                                                                                   { 0.5, "0 %" },
                                                                                   { 1.5, "2 %" },
                                                                                   { 2.5, "2 %" } })
        EXPECT_EQ (slider.getTextFromValue (value), text) << value;

    // The current value, 30, is what text that cannot be read (letters, empty) falls back to. A
    // trailing " %" is accepted, and "50+25" is evaluated to 75.
    set (ParamId::screenBrightness, 30.0);
    for (const auto& [typed, value] : std::vector<std::pair<const char*, double>> { { "75", 75.0 },
                                                                                    { "75 %", 75.0 },
                                                                                    { "50+25", 75.0 },
                                                                                    { "12.5", 12.5 },
                                                                                    { "abc", 30.0 },
                                                                                    { "", 30.0 } })
        EXPECT_DOUBLE_EQ (slider.getValueFromText (typed), value) << typed;

    // A typed 75 reaches parameter 18 as the number.
    slider.setValue (slider.getValueFromText ("75"), juce::sendNotificationSync);
    EXPECT_EQ (get (ParamId::screenBrightness), juce::var (75.0));
}

TEST_F (HubMenuBarTest, BrightnessSetElsewhereMovesTheSliderWithoutAWriteBack)
{
    // The probe records every value written to screenBrightness from here on.
    ParameterProbe probe (params(), ParamId::screenBrightness);
    set (ParamId::screenBrightness, 42.0);

    EXPECT_DOUBLE_EQ (bar->brightnessSlider.getValue(), 42.0);
    // The slider follows the outside write without writing it back, so the probe holds one value.
    ASSERT_EQ (probe.values.size(), 1) << "only the outside write itself";

    // A move of the slider itself adds exactly one more write.
    bar->brightnessSlider.setValue (64.0, juce::sendNotificationSync);
    EXPECT_EQ (probe.values.size(), 2);
    EXPECT_EQ (get (ParamId::screenBrightness), juce::var (64.0));
}

TEST_F (HubMenuBarTest, MeterChooserToggleWritesTheParameterAndMovesThePanel)
{
    ASSERT_TRUE ((bool) get (ParamId::meterChooserPanelOpened)); // opened by default
    EXPECT_TRUE (bar->meterChooserButton.getToggleState());

    // Each click flips the parameter and calls the window's animated open/close, recorded as the
    // pair (open, animated).
    click (bar->meterChooserButton, { 5.0f, 5.0f });
    EXPECT_FALSE ((bool) get (ParamId::meterChooserPanelOpened));
    click (bar->meterChooserButton, { 5.0f, 5.0f });
    EXPECT_TRUE ((bool) get (ParamId::meterChooserPanelOpened));

    // The window hears of it only through the animated call, never as a listener.
    EXPECT_EQ (editor->panelCalls, (std::vector<std::pair<bool, bool>> { { false, true }, { true, true } }));
    EXPECT_EQ (editor->chooserParamCalls, 0);

    // Set elsewhere, the toggle follows without acting.
    set (ParamId::meterChooserPanelOpened, false);
    // The toggle follows the outside write, but it neither writes the parameter nor calls the
    // window again.
    EXPECT_FALSE (bar->meterChooserButton.getToggleState());
    EXPECT_EQ (editor->panelCalls.size(), 2u);

    bar->meterChooserButton.mouseEnter (mouseEvent (bar->meterChooserButton, { 5.0f, 5.0f }));
    // Hovering writes hint id 475, and leaving writes −1.
    EXPECT_EQ (get (ParamId::hintParamId), juce::var (475));
    bar->meterChooserButton.mouseExit (mouseEvent (bar->meterChooserButton, { 50.0f, 5.0f }));
    EXPECT_EQ (get (ParamId::hintParamId), juce::var (-1));
}

TEST_F (HubMenuBarTest, HiddenControlsFollowTheirParameters)
{
    struct Case
    {
        int paramId;
        juce::Button* button;
    };

    for (const auto& c : { Case { ParamId::canUndo, &bar->getListButton (QvMainMenu::undoButton) },
                           Case { ParamId::canRedo, &bar->getListButton (QvMainMenu::redoButton) },
                           Case { ParamId::canPaste, &bar->getListButton (QvMainMenu::pasteButton) } })
    {
        // Integer 0 disables the button just as false does.
        set (c.paramId, false);
        EXPECT_FALSE (c.button->isEnabled()) << c.paramId;
        set (c.paramId, true);
        EXPECT_TRUE (c.button->isEnabled()) << c.paramId;
        set (c.paramId, 0);
        EXPECT_FALSE (c.button->isEnabled()) << c.paramId;
    }

    // The reference button has no parent, so clickHidden drives it directly. Its click writes the
    // toggled value, turning the audio player off.
    set (ParamId::openAudioPlayer, true);
    EXPECT_TRUE (bar->referenceAudioButton.getToggleState());
    clickHidden (bar->referenceAudioButton);
    EXPECT_FALSE ((bool) get (ParamId::openAudioPlayer));
}

TEST_F (HubMenuBarTest, HiddenButtonsPostTheirCommands)
{
    struct Case
    {
        juce::Button* button;
        const char* posted;
    };

    // The three are enabled first so their hidden buttons act on the clicks below.
    set (ParamId::canPaste, true);
    set (ParamId::canUndo, true);
    set (ParamId::canRedo, true);

    for (const auto& c : { Case { &bar->getListButton (QvMainMenu::undoButton), "undo" },
                           Case { &bar->getListButton (QvMainMenu::redoButton), "redo" },
                           Case { &bar->getListButton (QvMainMenu::copyButton), "copy" },
                           Case { &bar->getListButton (QvMainMenu::pasteButton), "paste" },
                           Case { &bar->getListButton (QvMainMenu::resetButton), "resetPreset" } })
    {
        // The recorder is cleared per case, so each click must post exactly its one command.
        recorder.names.clear();
        clickHidden (*c.button);
        EXPECT_EQ (postedCommands(), juce::StringArray (c.posted));
    }

    // The right button offers pasting into every snapshot instead.
    recorder.names.clear();
    // A right click opens a popup instead of posting. Its single item has id −1, and running that
    // item's action posts "pasteToAll".
    clickHidden (bar->getListButton (QvMainMenu::pasteButton), juce::ModifierKeys::rightButtonModifier);
    EXPECT_NE (openedMenuWindow(), nullptr);
    EXPECT_TRUE (postedCommands().isEmpty());
    ASSERT_NE (bar->getPasteMenu(), nullptr);
    EXPECT_EQ (describeMenu (*bar->getPasteMenu()), juce::StringArray ("-1 Paste to all snapshots"));
    findItem (*bar->getPasteMenu(), "Paste to all snapshots")->action();
    EXPECT_EQ (postedCommands(), juce::StringArray ("pasteToAll"));
}

TEST_F (HubMenuBarTest, SnapshotLabelTogglesTheStrip)
{
    // Starting from void, the first click writes true, so void is treated as off. Each of the
    // three clicks writes once.
    set (ParamId::snapshotVisible, juce::var());
    ParameterProbe probe (params(), ParamId::snapshotVisible);

    for (const bool expected : { true, false, true })
    {
        bar->onSnapshotTitleClick();
        EXPECT_EQ ((bool) get (ParamId::snapshotVisible), expected);
    }
    EXPECT_EQ (probe.values.size(), 3);
}

TEST_F (HubMenuBarTest, UsbHoverShowsTheHelpText)
{
    auto& usb = bar->getUsbButton();
    usb.mouseEnter (mouseEvent (usb, { 5.0f, 5.0f }));
    EXPECT_EQ (get (ParamId::hintDescription).toString(),
               "Here you can choose which one of your limiters hardware you want to connect to.");
    usb.mouseExit (mouseEvent (usb, { 50.0f, 5.0f }));
    // Leaving clears the description to an empty string, not to void.
    EXPECT_EQ (get (ParamId::hintDescription), juce::var (juce::String()));
}

TEST_F (HubMenuBarTest, OwnButtonsTakeTheLookColoursOrTheDefaults)
{
    look.menuColours.buttonOffColour = juce::Colour (0xff102030);
    look.menuColours.buttonOnColour = juce::Colour (0xff405060);
    // sendLookAndFeelChange makes the bar reread its colours from the look's menuColours.
    bar->sendLookAndFeelChange();

    EXPECT_EQ (bar->meterChooserButton.offColour, juce::Colour (0xff102030));
    EXPECT_EQ (bar->meterChooserButton.onColour, juce::Colour (0xff405060));
    EXPECT_EQ (bar->presetNameButton.offColour, juce::Colour (0xff102030));
    EXPECT_EQ (bar->getListButton (QvMainMenu::menuButton).offColour, juce::Colour (0xff102030));

    juce::LookAndFeel_V4 other;
    // A plain LookAndFeel_V4 has no menu colours, so the bar's own buttons fall back to fixed
    // default colours.
    bar->setLookAndFeel (&other);
    for (auto* own : std::initializer_list<juce::MenuBarButton*> { &bar->meterChooserButton,
                                                                   &bar->referenceAudioButton,
                                                                   &bar->previousPresetButton })
    {
        EXPECT_EQ (own->offColour, juce::Colour (0xffb3b6bd));
        EXPECT_EQ (own->onColour, juce::Colour (0xffd63232));
        EXPECT_EQ (own->disabledColour, juce::Colour (0xff51565f));
    }
    // The fixture's look is restored so later steps and tear-down see the bar as set up.
    bar->setLookAndFeel (&look);
}

TEST_F (HubMenuBarTest, RendersAtBothScalesUnderEitherLook)
{
    juce::LookAndFeel_V4 other;
    set (ParamId::screenBrightness, 70.0);

    for (auto* lookToUse : std::initializer_list<juce::LookAndFeel*> { &look, &other })
    {
        bar->setLookAndFeel (lookToUse);

        for (const int scale : { 1, 2 })
        {
            // The bar is drawn at 1224 x 25 and 2448 x 50, and each area threshold grows with the
            // square of the scale.
            bar->setSize (1224 * scale, 25 * scale);
            const auto image = render (*bar);
            writeRender (image,
                         juce::String ("menu_bar_") + (lookToUse == &look ? "hub" : "other") + "_x"
                             + juce::String (scale));

            // The chooser's tiles in the toggled-on colour, and the slider's bar and value text.
            const auto chooser = bar->meterChooserButton.getBounds();
            EXPECT_GT (countColour (image, chooser, juce::Colour (0xffd63232), 8), 40 * scale * scale);
            // The slider's area is widened by 2 × scale above and below to take in drawing that
            // reaches past its bounds.
            const auto slider = bar->brightnessSlider.getBounds().expanded (0, 2 * scale);
            EXPECT_GT (countColour (image, slider, juce::Colour (0xff98cfc9), 8), 100 * scale * scale);
            // Nothing drawn where the hidden group lies, between the menu button and the slider.
            const juce::Rectangle<int> group (bar->getListButton (QvMainMenu::menuButton).getRight(),
                                              0,
                                              bar->brightnessSlider.getX() - 30 * scale,
                                              bar->getHeight() - 1);
            // The group's area is compared with its own background pixel at tolerance 24. An empty
            // rectangle means no pixel there departs from it.
            EXPECT_EQ (inkBounds (image, pixelAt (image, group.getX() + 2, 1), 24, group),
                       juce::Rectangle<int>());
        }
    }

    // Restores the fixture's look, which the loop replaced.
    bar->setLookAndFeel (&look);
}
} // namespace
