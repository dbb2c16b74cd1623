/*
 * Menu-bar buttons that forward their mouse events to function members and draw their content in a
 * colour chosen from their enabled and toggle state. The shape and text variants fit a path or a
 * font to a content height set through setContentHeight, and report the width that height needs
 * through getWidthForHeight; both shrink slightly while pressed. The USB variant blinks by
 * swapping offColour between two colours on a timer, so painting needs no special case.
 */
#include "MenuBarButtons.h"

#include "QvEmbeddedFaces.h"

namespace juce
{
MenuBarButton::MenuBarButton() : Button ("MenuBarButton") {}

MenuBarButton::~MenuBarButton() = default;

void MenuBarButton::mouseEnter (const MouseEvent& e)
{
    Button::mouseEnter (e);
    if (onMouseEnterFunc)
        onMouseEnterFunc();
}

void MenuBarButton::mouseExit (const MouseEvent& e)
{
    Button::mouseExit (e);
    if (onMouseExitFunc)
        onMouseExitFunc();
}

void MenuBarButton::mouseDown (const MouseEvent& e)
{
    // The flag is true only while the callback and the base handler run, and is then cleared, so a
    // stale right click never carries over into a later left click.
    if (e.mods.isRightButtonDown())
        rightButtonActive = true;

    if (onMouseDownFunc)
        onMouseDownFunc();

    Button::mouseDown (e);
    rightButtonActive = false;
}

void MenuBarButton::mouseUp (const MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        rightButtonActive = true;

    Button::mouseUp (e); // fires onClick, which may read rightButtonActive

    if (onMouseUpFunc)
        onMouseUpFunc();

    rightButtonActive = false;
}

void MenuBarButton::setColours (const QvLookAndFeel::MenuColours& colours)
{
    onColour = colours.buttonOnColour;
    offColour = colours.buttonOffColour;
    disabledColour = colours.buttonDisabledColour;
}

Colour MenuBarButton::getCurrentContentColour() const
{
    if (! isEnabled())
        return disabledColour;

    // Disabled wins over toggled: a toggled but disabled button shows disabledColour.
    return getToggleState() ? onColour : offColour;
}

//==============================================================================
MenuBarShapeButton::MenuBarShapeButton() { shape.setUsingNonZeroWinding (true); }

void MenuBarShapeButton::setShape (const Path& newShape)
{
    const bool hadShape = ! shape.isEmpty();
    // The old height is read before the path is replaced, so the new shape can be fitted to the
    // same content height.
    const auto oldHeight = shape.getBounds().getHeight();

    shape = newShape;

    if (hadShape)
        setContentHeight (oldHeight);
}

void MenuBarShapeButton::resized()
{
    if (! shape.isEmpty())
        shape.applyTransform (shape.getTransformToScaleToFit (getLocalBounds().toFloat(), true));
    repaint();
}

void MenuBarShapeButton::setContentHeight (float height)
{
    if (shape.isEmpty())
        return;

    // Centres the content with equal margins. A 40 px high button and a height of 24 give m = 8,
    // so the path fits within y 8 to 32 and x 8 to width - 8.
    const auto m = ((float) getHeight() - height) * 0.5f;
    shape.applyTransform (shape.getTransformToScaleToFit (m, m, (float) getWidth() - 2.0f * m, height, true));
    repaint();
}

int MenuBarShapeButton::getWidthForHeight (float height)
{
    if (shape.isEmpty())
        return 0;

    const auto bounds = shape.getBounds();
    // Keeps the path's proportions and truncates the result: bounds of 30 by 20 at height 16 give
    // 24.
    return (int) (bounds.getWidth() * height / bounds.getHeight());
}

void MenuBarShapeButton::paintButton (Graphics& g, bool, bool isButtonDown)
{
    if (g.getClipBounds().isEmpty() || shape.isEmpty())
        return;

    g.setColour (getCurrentContentColour());

    if (isButtonDown)
    {
        const auto centre = shape.getBounds().getCentre();
        // With pressedShrink at 0.04, the path is drawn at 0.92 of its size about its own centre.
        const auto scale = 1.0f - 2.0f * pressedShrink;
        g.fillPath (shape, AffineTransform::scale (scale, scale, centre.x, centre.y));
    }
    else
    {
        g.fillPath (shape);
    }
}

//==============================================================================
MenuBarTextButton::MenuBarTextButton() : font (qv::EmbeddedFaces::createTypeface ("Lato", "Bold")) {}

void MenuBarTextButton::setText (const String& newText)
{
    text = newText;
    repaint();
}

void MenuBarTextButton::resized() { repaint(); }

void MenuBarTextButton::setContentHeight (float height)
{
    font.setHeight (height);
    repaint();
}

int MenuBarTextButton::getWidthForHeight (float height)
{
    return (int) std::ceil (font.withHeight (height).getStringWidthFloat (text));
}

void MenuBarTextButton::paintButton (Graphics& g, bool, bool isButtonDown)
{
    g.setColour (getCurrentContentColour());
    // Pressed text uses 96% of the font height, a single shrink step rather than the two used for
    // shapes.
    g.setFont (isButtonDown ? font.withHeight (font.getHeight() * (1.0f - pressedShrink)) : font);
    g.drawText (text, getLocalBounds(), Justification::centred, true);
}

//==============================================================================
MenuBarUsbButton::MenuBarUsbButton() = default;

void MenuBarUsbButton::setColours (const QvLookAndFeel::MenuColours& colours)
{
    MenuBarButton::setColours (colours);
    blinkColours[0] = colours.buttonOffColour;
    blinkColours[1] = colours.usbBlinkColour;
    // The blink phase is kept, so changing colours during blinking shows the new colour of the
    // current phase.
    offColour = blinkColours[blinkState ? 1 : 0];
    repaint();
}

void MenuBarUsbButton::setConnectionState (bool isConnected, bool areUnitsAvailable)
{
    connected = isConnected;
    unitsAvailable = areUnitsAvailable;

    stopTimer();
    // Blinking always starts in the off phase, because connected is false on that branch.
    blinkState = connected;

    if (connected)
    {
        offColour = blinkColours[1];
    }
    else if (unitsAvailable)
    {
        // jmax keeps a zero or negative interval from reaching the timer; at 500 ms a full on-off
        // cycle takes one second.
        startTimer (jmax (1, blinkIntervalMs));
        offColour = blinkColours[blinkState ? 1 : 0];
    }
    else
    {
        offColour = blinkColours[0];
    }

    repaint();
}

void MenuBarUsbButton::toggleBlink()
{
    blinkState = ! blinkState;
    offColour = blinkColours[blinkState ? 1 : 0];
    repaint();
}

void MenuBarUsbButton::timerCallback() { toggleBlink(); }

} // namespace juce
