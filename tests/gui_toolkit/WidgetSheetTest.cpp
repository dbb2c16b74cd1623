/*
 * Paints every toolkit widget in several states onto one 900 x 560 sheet, writes the image out and
 * compares it with a stored golden image. Sheet fills itself with the screen background and owns
 * each widget it adds through an OwnedArray, so every widget lives as long as the sheet. The
 * look-and-feel is set on the sheet before painting and cleared once the image is taken. The
 * checks then ask only that each widget placed directly on the sheet drew something other than
 * background inside its bounds.
 */
#include "QvGuiTestHarness.h"
#include "gui_toolkit/QVTL_BackButton.h"
#include "gui_toolkit/QVTL_Colours.h"
#include "gui_toolkit/QVTL_ConvexButton.h"
#include "gui_toolkit/QVTL_EyeButton.h"
#include "gui_toolkit/QVTL_FlatSlider.h"
#include "gui_toolkit/QVTL_SettingsButton.h"
#include "gui_toolkit/QVTL_SettingsSwitch.h"
#include "gui_toolkit/QVTL_SettingsTextEditor.h"
#include "gui_toolkit/QvLookAndFeel.h"
#include "gui_toolkit/QvStdLinearSlider.h"
#include "gui_toolkit/QvTimePicker.h"
#include "gui_toolkit/SettingsSideButton.h"

using namespace juce;
using namespace qvtest::gui;

namespace
{
struct Sheet : Component
{
    void paint (Graphics& g) override { g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]); }

    // Builds T from the forwarded arguments, hands it to owned, makes it a visible child and sets
    // its bounds, returning a reference so the caller can go on setting it up.
    template <typename T, typename... Args>
    T& add (Rectangle<int> bounds, Args&&... args)
    {
        auto* c = new T (std::forward<Args> (args)...);
        owned.add (c);
        addAndMakeVisible (c);
        c->setBounds (bounds);
        return *c;
    }

    OwnedArray<Component> owned;
};
} // namespace

// Every widget of the toolkit in its states, for a person to look at; the assertions only check
// that each one drew something where it was placed.
TEST (WidgetSheet, EveryWidgetInItsStates)
{
    QvLookAndFeel look (QvLookAndFeel::getHubEditorColourScheme());
    Sheet sheet;
    sheet.setLookAndFeel (&look);
    sheet.setSize (900, 560);

    const char* names[] = { "NORMAL", "OVER", "DOWN", "TOGGLED", "DISABLED" };
    for (int i = 0; i < 5; ++i)
    {
        // One convex button per name: setState forces over and down on 1 and 2, button 3 toggles
        // and starts on, and button 4 is disabled.
        auto& b = sheet.add<QVTL_ConvexButton> ({ 10 + i * 130, 10, 120, 40 });
        b.setName (names[i]);
        b.setClickingTogglesState (i == 3);
        b.setToggleState (i == 3, dontSendNotification);
        b.setEnabled (i != 4);
        b.setState (i == 1 ? Button::buttonOver : i == 2 ? Button::buttonDown : Button::buttonNormal);
    }

    sheet.add<QVTL_BackButton> ({ 10, 70, 60, 40 });
    sheet.add<QVTL_BackButton> ({ 80, 80, 30, 20 });
    sheet.add<QVTL_EyeButton> ({ 120, 70, 40, 40 });
    sheet.add<QVTL_EyeButton> ({ 170, 80, 20, 20 });
    sheet.add<QVTL_RtaEyeButton2> ({ 200, 70, 60, 40 });
    auto& toggledEye = sheet.add<QVTL_RtaEyeButton2> ({ 270, 70, 60, 40 });
    toggledEye.getEye().setToggleState (true, dontSendNotification);
    toggledEye.getEye().setState (Button::buttonOver);
    for (int i = 0; i < 3; ++i)
        sheet.add<QVTL_SettingsButton> ({ 350 + i * 50, 70, 40, 40 })
            .setState (i == 1   ? Button::buttonOver
                       : i == 2 ? Button::buttonDown
                                : Button::buttonNormal);

    const Rectangle<int> sideBounds[] = { { 10, 130, 40, 160 },
                                          { 60, 130, 160, 40 },
                                          { 230, 130, 40, 160 },
                                          { 280, 250, 160, 40 } };
    // One side button per side, every other one toggled on. add has already set the bounds, so
    // resized is called again once side is set.
    for (int side = 0; side < 4; ++side)
    {
        auto& tab = sheet.add<SettingsSideButton> (sideBounds[side]);
        tab.side = side;
        tab.resized();
        tab.setToggleState (side % 2 == 1, dontSendNotification);
    }
    sheet.add<SettingsSideButton> ({ 60, 180, 40, 110 }).setState (Button::buttonOver);

    // The last argument is the switch's segment count. There are one-segment switches shown on and
    // off, three-segment ones with a middle selection, one with a single label for three segments
    // and its last selected, and a disabled one.
    auto& one = sheet.add<QVTL_SettingsSwitch> ({ 460, 130, 50, 30 }, 1);
    one.setLabels ({ "ON" });
    one.setSelectedIndex (1, false);
    sheet.add<QVTL_SettingsSwitch> ({ 520, 130, 50, 30 }, 1).setLabels ({ "OFF" });
    auto& three = sheet.add<QVTL_SettingsSwitch> ({ 460, 170, 150, 30 }, 3);
    three.setLabels ({ "K-12", "K-14", "K-20" });
    three.setSelectedIndex (1, false);
    auto& partial = sheet.add<QVTL_SettingsSwitch> ({ 460, 210, 150, 30 }, 3);
    partial.setLabels ({ "ONLY" });
    partial.setSelectedIndex (2, false);
    auto& disabled = sheet.add<QVTL_SettingsSwitch> ({ 620, 170, 150, 30 }, 3);
    disabled.setLabels ({ "12h", "24h", "-" });
    disabled.setSelectedIndex (0, false);
    disabled.setEnabled (false);

    sheet.add<QVTL_SettingsTextEditor> ({ 620, 210, 200, 30 }, 1)
        .label.setText ("Lead vocal", dontSendNotification);

    auto& flat = sheet.add<QVTL_FlatSlider> ({ 460, 260, 120, 40 }, "TARGET");
    flat.setRange (-33.0, -9.0);
    // The value box's text is set from valueToText directly, without setting a slider value.
    flat.getValueBox().setText (flat.valueToText (-23.0f), dontSendNotification);

    auto& bright = sheet.add<QvStdLinearSlider> ({ 600, 270, 180, 20 }, "BRIGHT", true);
    bright.setRange (0.0, 100.0, 1.0);
    bright.setValue (70.0);
    auto& vertical = sheet.add<QvStdLinearSlider> ({ 800, 130, 24, 170 }, "V", false);
    vertical.setRange (0.0, 100.0, 1.0);
    vertical.setValue (35.0);

    auto& belowPicker = sheet.add<QvTimePicker> ({ 10, 320, 80, 24 });
    belowPicker.setMinuteOfDay (8 * 60 + 5, false);

    // popups below and above their anchors, each in a panel of its own
    auto& belowPanel = sheet.add<Component> ({ 100, 310, 300, 240 });
    // A popup opens in its picker's parent, so each picker gets its own 300 x 240 panel. The lower
    // picker sits at y 200, close enough to the bottom that its popup opens above.
    auto& abovePanel = sheet.add<Component> ({ 420, 310, 300, 240 });
    // Created with new and handed to owned directly, because add would make them children of the
    // sheet instead of the panels.
    auto& below = *new QvTimePicker();
    auto& above = *new QvTimePicker();
    sheet.owned.add (&below);
    sheet.owned.add (&above);
    belowPanel.addAndMakeVisible (below);
    abovePanel.addAndMakeVisible (above);
    below.setBounds (110, 10, 80, 24);
    above.setBounds (110, 200, 80, 24);
    above.setMinuteOfDay (23 * 60 + 55, false);
    below.showPicker();
    above.showPicker();

    const auto image = render (sheet);
    writeRender (image, "widget_sheet");
    sheet.setLookAndFeel (nullptr);

    // The panels are skipped, and so are the pickers inside them, whose bounds are in panel
    // coordinates; every other widget must leave ink differing from the background within its
    // bounds.
    for (auto* c : sheet.owned)
    {
        if (c->getParentComponent() == &sheet && c != &belowPanel && c != &abovePanel)
        {
            EXPECT_FALSE (
                inkBounds (image, QVTL_GuiColours[QVTL_GuiColourId::screenBackground], 4, c->getBounds())
                    .isEmpty())
                << c->getName();
        }
    }
    EXPECT_TRUE (matchesGolden (image, "widget_sheet"));
}
