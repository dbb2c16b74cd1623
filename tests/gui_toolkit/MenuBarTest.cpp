/*
 * Tests QvMainMenu: its layout at a height of 25, the clamping and reporting of the snapshot
 * arrows, where clicks are routed, its colours under another look, and the states of the USB
 * button. The fixture gives an 800 x 25 bar the hub look and detaches it in the destructor.
 * Buttons are reached through getListButton with ids from QvMainMenu, or through named members.
 * click and render from the harness drive and draw the components.
 */
#include "QvGuiTestHarness.h"
#include "gui_toolkit/QvMainMenu.h"

using namespace juce;
using namespace qvtest::gui;

namespace
{
struct MenuBarTest : ::testing::Test
{
    MenuBarTest()
    {
        bar.setLookAndFeel (&look);
        bar.setSize (800, 25);
        bar.setVisible (true);
    }

    // The bar is declared after the look, so it is destroyed first; it is also detached explicitly
    // here.
    ~MenuBarTest() override { bar.setLookAndFeel (nullptr); }

    // A dynamic_cast on a reference throws std::bad_cast if the button is not a
    // MenuBarShapeButton.
    float shapeHeight (MenuBarButton& b)
    {
        return dynamic_cast<MenuBarShapeButton&> (b).getShape().getBounds().getHeight();
    }

    QvLookAndFeel look { QvLookAndFeel::getHubEditorColourScheme() };
    QvMainMenu bar;
};
} // namespace

TEST_F (MenuBarTest, LayoutAtHeight25)
{
    using B = QvMainMenu;
    // The menu button is a 25-pixel square at the left edge.
    EXPECT_EQ (bar.getListButton (B::menuButton).getBounds(), Rectangle<int> (0, 0, 25, 25));
    // As fractions of 25, the shape heights are 0.7 (17.5), 0.75 (18.75), 0.4 (10) and 1.0 (25);
    // text fonts are 0.6 (15).
    EXPECT_NEAR (shapeHeight (bar.getListButton (B::menuButton)), 17.5f, 0.01f);
    EXPECT_NEAR (shapeHeight (bar.getListButton (B::undoButton)), 18.75f, 0.01f);
    EXPECT_NEAR (shapeHeight (bar.getListButton (B::redoButton)), 18.75f, 0.01f);
    EXPECT_NEAR (shapeHeight (bar.snapshotDownButton), 10.0f, 0.01f);
    EXPECT_NEAR (shapeHeight (bar.snapshotUpButton), 10.0f, 0.01f);
    EXPECT_NEAR (shapeHeight (bar.getUsbButton()), 25.0f, 0.01f);
    EXPECT_FLOAT_EQ (
        dynamic_cast<MenuBarTextButton&> (bar.getListButton (B::copyButton)).getFont().getHeight(),
        15.0f);
    EXPECT_FLOAT_EQ (bar.snapshotTitleButton.getFont().getHeight(), 15.0f);

    // in order, gaps of 20 after redo, the right arrow and "Paste"; text buttons 10 wider than
    // their text; the group centred in the bar
    auto& undo = bar.getListButton (B::undoButton);
    auto& reset = bar.getListButton (B::resetButton);
    EXPECT_EQ (bar.getListButton (B::redoButton).getX(), undo.getRight());
    EXPECT_EQ (bar.snapshotTitleButton.getX(), bar.getListButton (B::redoButton).getRight() + 20);
    EXPECT_EQ (bar.snapshotDownButton.getX(), bar.snapshotTitleButton.getRight());
    EXPECT_EQ (bar.snapshotIndexButton.getX(), bar.snapshotDownButton.getRight());
    EXPECT_EQ (bar.snapshotUpButton.getX(), bar.snapshotIndexButton.getRight());
    EXPECT_EQ (bar.getListButton (B::copyButton).getX(), bar.snapshotUpButton.getRight() + 20);
    EXPECT_EQ (bar.getListButton (B::pasteButton).getX(), bar.getListButton (B::copyButton).getRight());
    EXPECT_EQ (reset.getX(), bar.getListButton (B::pasteButton).getRight() + 20);
    EXPECT_EQ (reset.getWidth(), bar.getListButton (B::resetButton).getWidthForHeight (15.0f) + 10);
    // The group is centred: undo starts at half of what remains of the 800 pixels after the span
    // from undo to the right edge of reset.
    EXPECT_EQ (undo.getX(), (800 - (reset.getRight() - undo.getX())) / 2);

    // 1.2 x 25 is slightly above 30 in single precision
    for (const auto& [width, x] :
         std::vector<std::pair<int, int>> { { 800, 770 }, { 63, 33 }, { 62, 31 }, { 50, 19 } })
    {
        // At widths of 800 and 63, the button sits 30 pixels from the right edge; at 62 and 50 it
        // sits 31 from it.
        bar.setSize (width, 25);
        EXPECT_EQ (bar.getUsbButton().getX(), x) << width;
    }
}

TEST_F (MenuBarTest, SnapshotArrowsClampAndReportEveryClick)
{
    std::vector<int> reported;
    // Every arrow click is reported, including those the clamp leaves unchanged: one down plus 40
    // up gives 41 reports.
    bar.onSnapshotIndexChange = [&reported] (int index) { reported.push_back (index); };
    EXPECT_EQ (bar.snapshotIndexButton.getText(), "") << "empty until an arrow is first clicked";

    // Down from the empty state lands on index 0, shown one-based as "1". Forty clicks up stop at
    // 31, shown as "32".
    click (bar.snapshotDownButton, { 5.0f, 5.0f });
    EXPECT_EQ (bar.getSnapshotIndex(), 0);
    EXPECT_EQ (bar.snapshotIndexButton.getText(), "1");

    for (int i = 0; i < 40; ++i)
        click (bar.snapshotUpButton, { 5.0f, 5.0f });
    EXPECT_EQ (bar.getSnapshotIndex(), 31);
    EXPECT_EQ (bar.snapshotIndexButton.getText(), "32");
    ASSERT_EQ (reported.size(), 41u);
    EXPECT_EQ (reported.front(), 0);
    EXPECT_EQ (reported.back(), 31);
}

TEST_F (MenuBarTest, RightClickIsVisibleToTheClickHandlerOnly)
{
    auto& paste = bar.getListButton (QvMainMenu::pasteButton);
    std::vector<bool> seenRight;
    // rightButtonActive is read inside onClick, the only point where it may be true.
    paste.onClick = [&paste, &seenRight] { seenRight.push_back (paste.rightButtonActive); };

    click (paste, { 5.0f, 5.0f }, ModifierKeys::rightButtonModifier);
    click (paste, { 5.0f, 5.0f }, ModifierKeys::leftButtonModifier);
    EXPECT_EQ (seenRight, (std::vector<bool> { true, false }));
    // The flag is false again after the clicks.
    EXPECT_FALSE (paste.rightButtonActive);

    int menus = 0, devices = 0, titles = 0;
    // The subclass counts openMenu and openDeviceSelector calls through pointers to the test's
    // locals.
    struct Bar : QvMainMenu
    {
        void openMenu() override { ++*menus; }
        void openDeviceSelector() override { ++*devices; }
        int *menus = nullptr, *devices = nullptr;
    } derived;
    derived.menus = &menus;
    derived.devices = &devices;
    derived.onSnapshotTitleClick = [&titles] { ++titles; };
    derived.setSize (800, 25);
    derived.setVisible (true);
    click (derived.getListButton (QvMainMenu::menuButton), { 5.0f, 5.0f });
    click (derived.getUsbButton(), { 5.0f, 5.0f });
    click (derived.snapshotTitleButton, { 5.0f, 5.0f });
    // The menu button, the USB button and the snapshot title each reach their own hook exactly
    // once.
    EXPECT_EQ (std::make_tuple (menus, devices, titles), std::make_tuple (1, 1, 1));
}

TEST_F (MenuBarTest, DisabledParentWinsOverToggleAndPressedTextShrinks)
{
    auto& undo = bar.getListButton (QvMainMenu::undoButton);
    undo.setToggleState (true, dontSendNotification);
    // A toggled undo button takes its on colour, and disabling the parent overrides it with the
    // disabled colour.
    EXPECT_EQ (undo.getCurrentContentColour(), Colour (0xffd63232));
    bar.setEnabled (false);
    EXPECT_EQ (undo.getCurrentContentColour(), Colour (0xff51565f));
    const auto image = render (undo);
    // More than 20 pixels within a tolerance of 1 of the disabled colour show that it was actually
    // drawn.
    EXPECT_GT (countColour (image, image.getBounds(), Colour (0xff51565f), 1), 20);
    bar.setEnabled (true);

    // A standalone text button with a 100-pixel content height makes a 4% shrink large enough to
    // measure in pixels.
    MenuBarTextButton text;
    text.setColours ({});
    text.setText ("HH");
    text.setSize (200, 120);
    text.setContentHeight (100.0f);
    text.setVisible (true);
    const auto normal = inkBounds (render (text)).getHeight();
    text.setState (Button::buttonDown);
    const auto pressed = inkBounds (render (text)).getHeight();
    // The pressed ink height must be 0.96 of the normal height, within 0.015.
    EXPECT_NEAR ((double) pressed / normal, 0.96, 0.015);
}

TEST_F (MenuBarTest, AnotherLookAndFeelGivesTheDefaultColours)
{
    LookAndFeel_V4 other;
    // A colour changed on the look reaches the bar once lookAndFeelChanged is called.
    look.menuColours.mainMenuTopColour = Colour (0xff405060);
    bar.lookAndFeelChanged();
    EXPECT_EQ (bar.topColour, Colour (0xff405060));

    // Under a plain LookAndFeel_V4 the bar and its buttons fall back to their default colours.
    bar.setLookAndFeel (&other);
    EXPECT_EQ (bar.topColour, Colour (0xff252629));
    EXPECT_EQ (bar.getListButton (QvMainMenu::copyButton).offColour, Colour (0xffb3b6bd));
    EXPECT_EQ (bar.snapshotTitleButton.onColour, Colour (0xffd63232));
    EXPECT_EQ (bar.getUsbButton().blinkColours[1], Colour (0xff0092ff));

    const auto image = render (bar);
    writeRender (image, "menu_bar_other_look");
    EXPECT_EQ (pixelAt (image, 40, 2), Colour (0xff252629)) << "a solid bar";
    EXPECT_EQ (pixelAt (image, 40, 20), Colour (0xff252629));
    // The hub look is set again before the test ends.
    bar.setLookAndFeel (&look);
}

TEST_F (MenuBarTest, UsbButtonBlinksOnlyWhileUnitsWaitForAConnection)
{
    auto& usb = bar.getUsbButton();
    const Colour off (0xffb3b6bd), blue (0xff0092ff);

    // With the first argument true, the off colour is steadily the blink colour.
    usb.setConnectionState (true, true);
    EXPECT_EQ (usb.offColour, blue);

    // With only the second argument true, toggleBlink switches the off colour between the two
    // colours. With both false it stays off.
    usb.setConnectionState (false, true);
    EXPECT_EQ (usb.offColour, off);
    usb.toggleBlink();
    EXPECT_EQ (usb.offColour, blue);
    usb.toggleBlink();
    EXPECT_EQ (usb.offColour, off);

    usb.setConnectionState (false, false);
    EXPECT_EQ (usb.offColour, off);

    Component sheet;
    sheet.setSize (800, 75);
    // Three bars stacked in one 800 x 75 sheet: connected, waiting after one blink, and idle with
    // undo toggled.
    QvMainMenu states[3];
    for (int i = 0; i < 3; ++i)
    {
        states[i].setLookAndFeel (&look);
        states[i].setBounds (0, i * 25, 800, 25);
        sheet.addAndMakeVisible (states[i]);
        states[i].getUsbButton().setConnectionState (i == 0, i == 1);
    }
    states[1].getUsbButton().toggleBlink();
    states[2].getListButton (QvMainMenu::undoButton).setToggleState (true, dontSendNotification);
    writeRender (render (sheet), "menu_bar_usb_states");
    // Each bar is detached from the look before the array is destroyed.
    for (auto& s : states)
        s.setLookAndFeel (nullptr);
}
