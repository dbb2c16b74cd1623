/*
 * Builds the editor's top bar from heap-made buttons kept in menuButtons, whose order must match
 * the ListButton enum, plus four member snapshot buttons. The constructor wires clicks to the
 * virtual hooks and callbacks, then takes its colours from the look-and-feel. resized measures the
 * text buttons at the height their text is drawn at and centres the middle group. The snapshot
 * index is kept here, clamped to 0..31 and shown one-based.
 */
#include "QvMainMenu.h"

#include "QvRounding.h"
#include "QvToolkitSymbols.h"

namespace juce
{
namespace
{
    // Returns a raw pointer; menuButtons owns the button once it is added.
    template <typename ButtonType>
    ButtonType* shapeButton (const Path& shape)
    {
        auto* b = new ButtonType();
        b->setShape (shape);
        return b;
    }

    MenuBarTextButton* textButton (const String& text)
    {
        auto* b = new MenuBarTextButton();
        b->setText (text);
        return b;
    }

    using qv::roundHalfEven;
} // namespace

QvMainMenu::QvMainMenu()
{
    // The insertion order gives the indices that menuButtons[menuButton] to [usbButton] rely on.
    // getUsbButton's static_cast holds only because slot 6 is made as a MenuBarUsbButton.
    menuButtons.add (shapeButton<MenuBarShapeButton> (qv::symbols::menu()));
    menuButtons.add (shapeButton<MenuBarShapeButton> (qv::symbols::undo()));
    menuButtons.add (shapeButton<MenuBarShapeButton> (qv::symbols::redo()));
    menuButtons.add (textButton ("Copy"));
    menuButtons.add (textButton ("Paste"));
    menuButtons.add (textButton ("Reset"));
    menuButtons.add (shapeButton<MenuBarUsbButton> (qv::symbols::usb()));

    snapshotTitleButton.setText ("Snapshot:");
    snapshotDownButton.setShape (qv::symbols::leftArrow());
    snapshotUpButton.setShape (qv::symbols::rightArrow());

    for (auto* b : menuButtons)
        addAndMakeVisible (b);

    for (Component* b : std::initializer_list<Component*> { &snapshotTitleButton,
                                                            &snapshotDownButton,
                                                            &snapshotUpButton,
                                                            &snapshotIndexButton })
        addAndMakeVisible (b);

    snapshotTitleButton.onClick = [this]
    {
        if (onSnapshotTitleClick)
            onSnapshotTitleClick();
    };
    // These lambdas call the virtual hooks at click time, after construction, so a derived bar's
    // overrides run.
    menuButtons[menuButton]->onClick = [this] { openMenu(); };
    menuButtons[usbButton]->onClick = [this] { openDeviceSelector(); };
    snapshotDownButton.onClick = [this] { stepSnapshotIndex (-1); };
    snapshotUpButton.onClick = [this] { stepSnapshotIndex (1); };

    // Called here so the colours are set before the first paint, not only after a later
    // look-and-feel change.
    lookAndFeelChanged();
}

QvMainMenu::~QvMainMenu() = default;

void QvMainMenu::stepSnapshotIndex (int step)
{
    // Example: from 31, a step of +1 stays at 31, still shows "32" and still notifies.
    snapshotIndex = jlimit (0, 31, snapshotIndex + step);
    snapshotIndexButton.setText (String (snapshotIndex + 1));
    snapshotIndexButton.repaint();

    // also when the index did not move
    if (onSnapshotIndexChange)
        onSnapshotIndexChange (snapshotIndex);
}

void QvMainMenu::lookAndFeelChanged()
{
    // The default MenuColours stay when the look-and-feel is not a QvLookAndFeel, so the bar has
    // colours under any look.
    QvLookAndFeel::MenuColours colours;
    if (auto* look = dynamic_cast<QvLookAndFeel*> (&getLookAndFeel()))
        colours = look->menuColours;

    topColour = colours.mainMenuTopColour;
    bottomColour = colours.mainMenuBottomColour;

    for (auto* b : menuButtons)
        b->setColours (colours);

    // The snapshot buttons take only the three button colours; the list buttons take the whole set
    // through setColours.
    for (MenuBarButton* b : std::initializer_list<MenuBarButton*> { &snapshotTitleButton,
                                                                    &snapshotDownButton,
                                                                    &snapshotIndexButton,
                                                                    &snapshotUpButton })
    {
        b->onColour = colours.buttonOnColour;
        b->offColour = colours.buttonOffColour;
        b->disabledColour = colours.buttonDisabledColour;
    }

    repaint();
}

void QvMainMenu::paint (Graphics& g)
{
    g.setGradientFill ({ topColour, 0.0f, 0.0f, bottomColour, 0.0f, (float) getHeight(), false });
    g.fillAll();
    g.setColour (Colour (0xff000000));
    g.drawLine (0.0f, (float) getHeight(), (float) getWidth(), (float) getHeight(), 1.0f);
}

void QvMainMenu::resized()
{
    const int H = getHeight(), W = getWidth();
    const auto h = (float) H;
    // With H 30: gap is 24, pad is 12 (30 - 18) and the text height is 18. The text buttons are
    // measured at that height, which is also the content height they get below, so the measured
    // widths fit the drawn text.
    const int gap = roundHalfEven (0.8f * h);
    const int pad = H - roundHalfEven (0.6f * h);
    const auto textHeight = 0.6f * h;

    const int titleWidth = (int) std::ceil (snapshotTitleButton.getFont()
                                                .withHeight (textHeight)
                                                .getStringWidthFloat (snapshotTitleButton.getText()));
    const int w3 = menuButtons[copyButton]->getWidthForHeight (textHeight);
    const int w4 = menuButtons[pasteButton]->getWidthForHeight (textHeight);
    const int w5 = menuButtons[resetButton]->getWidthForHeight (textHeight);

    // The group from undo to "Reset" is centred in what is left beside the menu and USB buttons.
    const int a = (int) (W - 2.0f * h);
    const int b = a - (titleWidth + gap + pad);
    const int c = b - (int) (3.0f * h);
    const int d = c - 3 * pad - (w3 + w4 + w5 + 2 * gap);
    // a to d subtract the whole group from W: five square buttons, three gaps, four pads, the
    // title and three text widths. That leaves x with equal room on both sides. With W 800, H 30,
    // title 70 and texts 40, a is 740, b 634, c 544, d 340 and x 170.
    int x = d / 2;

    auto place = [H] (Component& button, int left, int width) { button.setBounds (left, 0, width, H); };
    auto placeNext = [&x, &place] (Component& button, int width)
    {
        place (button, x, width);
        x += width;
    };

    place (*menuButtons[menuButton], 0, H);
    menuButtons[menuButton]->setContentHeight (0.7f * h);

    placeNext (*menuButtons[undoButton], H);
    placeNext (*menuButtons[redoButton], H);
    x += gap;
    placeNext (snapshotTitleButton, titleWidth + pad);
    placeNext (snapshotDownButton, H);
    placeNext (snapshotIndexButton, H);
    placeNext (snapshotUpButton, H);
    x += gap;
    placeNext (*menuButtons[copyButton], w3 + pad);
    placeNext (*menuButtons[pasteButton], w4 + pad);
    x += gap;
    placeNext (*menuButtons[resetButton], w5 + pad);
    // Starts at W - 1.2h with width H, so with H 30 on an 800-wide bar it spans 764 to 794.
    place (*menuButtons[usbButton], (int) ((float) W - 1.2f * h), H);

    menuButtons[undoButton]->setContentHeight (0.75f * h);
    menuButtons[redoButton]->setContentHeight (0.75f * h);
    snapshotDownButton.setContentHeight (0.4f * h);
    snapshotUpButton.setContentHeight (0.4f * h);
    menuButtons[usbButton]->setContentHeight (h);
    for (MenuBarButton* text : std::initializer_list<MenuBarButton*> { &snapshotTitleButton,
                                                                       &snapshotIndexButton,
                                                                       menuButtons[copyButton],
                                                                       menuButtons[pasteButton],
                                                                       menuButtons[resetButton] })
        text->setContentHeight (textHeight);

    repaint();
}

} // namespace juce
