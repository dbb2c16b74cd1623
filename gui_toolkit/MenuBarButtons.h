#pragma once

#include "QvLookAndFeel.h"

#include <functional>

namespace juce
{
/** A button of the editors' menu bars, drawn in three colours taken from the look-and-feel's menu
    colours (off, on while toggled, disabled while it or a parent is disabled), exposing its mouse
    events as functions. While a right-button press or release is handled `rightButtonActive` is
    set, so a click handler can tell a right click. Message thread only. */
class MenuBarButton : public Button
{
public:
    MenuBarButton();
    ~MenuBarButton() override;

    void mouseEnter (const MouseEvent& e) override;
    void mouseExit (const MouseEvent& e) override;
    void mouseDown (const MouseEvent& e) override;
    void mouseUp (const MouseEvent& e) override;

    virtual void setColours (const QvLookAndFeel::MenuColours& colours);
    virtual void setContentHeight (float height) = 0;
    virtual int getWidthForHeight (float height) = 0;

    /** The colour the content is drawn in now: disabled beats toggled beats off. */
    Colour getCurrentContentColour() const;

    std::function<void()> onMouseEnterFunc = [] {};
    std::function<void()> onMouseDownFunc = [] {};
    std::function<void()> onMouseUpFunc = [] {};
    std::function<void()> onMouseExitFunc = [] {};

    Colour offColour { 0x00000000 }, onColour { 0x00000000 }, disabledColour { 0x00000000 };
    float pressedShrink = 0.04f;
    bool rightButtonActive = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuBarButton)
};

/** A menu-bar button that draws a path, fitted with its proportions kept and centred. */
class MenuBarShapeButton : public MenuBarButton
{
public:
    MenuBarShapeButton();

    /** Replaces the shape; when there was one, the new one is fitted to its height at once,
        otherwise at the next layout. */
    void setShape (const Path& newShape);
    const Path& getShape() const noexcept { return shape; }

    void resized() override;
    void setContentHeight (float height) override;
    int getWidthForHeight (float height) override;
    void paintButton (Graphics& g, bool isMouseOver, bool isButtonDown) override;

protected:
    Path shape;
};

/** A menu-bar button that draws a text in embedded Lato Bold. */
class MenuBarTextButton : public MenuBarButton
{
public:
    MenuBarTextButton();

    void setText (const String& newText);
    const String& getText() const noexcept { return text; }
    const Font& getFont() const noexcept { return font; }

    void resized() override;
    void setContentHeight (float height) override;
    int getWidthForHeight (float height) override;
    void paintButton (Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    String text;
    Font font;
};

/** The device button: steady in the connected colour while a unit is connected, blinking between
    the off and the connected colour while units are available but none is connected, steady off
    otherwise. */
class MenuBarUsbButton
    : public MenuBarShapeButton
    , private Timer
{
public:
    MenuBarUsbButton();

    void setColours (const QvLookAndFeel::MenuColours& colours) override;

    /** The owner's report of the device state; restarts or stops the blinking. */
    void setConnectionState (bool isConnected, bool areUnitsAvailable);

    /** Flips the blink phase and shows its colour (the timer's tick). */
    virtual void toggleBlink();

    /** The blink timer: whether it runs, and its period in ms (0 while stopped). */
    bool isBlinking() const noexcept { return isTimerRunning(); }
    int getBlinkTimerIntervalMs() const noexcept { return getTimerInterval(); }

    bool connected = false;
    bool unitsAvailable = false;
    Colour blinkColours[2];
    bool blinkState = false;
    int blinkIntervalMs = 500;

private:
    void timerCallback() override;
};

} // namespace juce
