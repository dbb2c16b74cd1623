/*
 * Provides a time-of-day field kept as minutes since midnight, 0 to 1439. QvTimePicker paints it
 * as HH:MM and, on a click or on Return or Space, adds a QvTimeOfDayPopup that covers its whole
 * parent. The popup holds a QvTimeOfDayEditor with an hour stepper and a minute stepper. Stepper
 * changes pass from editor to popup to the picker's setMinuteOfDay, which wraps the value and
 * reports it through onTimeChanged. The picker owns the popup while the parent shows it; a click
 * on the popup outside the editor, or a plain Escape, asks to dismiss, and the picker closes it
 * asynchronously.
 */
#include "QvTimePicker.h"
#include "QVTL_Colours.h"

namespace juce
{
namespace
{
    String twoDigits (int value) { return String (value).paddedLeft ('0', 2); }
} // namespace

//==============================================================================
Button* QvTimeOfDayEditor::EditorLAF::createSliderButton (Slider&, bool isIncrement)
{
    auto* button = new TextButton (isIncrement ? "+" : "-");
    button->setColour (TextButton::buttonColourId, QVTL_RoleColours[QVTL_RoleColourId::plainBackground]);
    button->setColour (TextButton::textColourOffId, QVTL_RoleColours[QVTL_RoleColourId::plainText]);
    button->setColour (TextButton::textColourOnId, QVTL_RoleColours[QVTL_RoleColourId::plainText]);
    // LookAndFeel_V4 draws a button's outline in ComboBox::outlineColourId.
    button->setColour (ComboBox::outlineColourId, QVTL_RoleColours[QVTL_RoleColourId::plainOutline]);
    return button;
}

Label* QvTimeOfDayEditor::EditorLAF::createSliderTextBox (Slider& slider)
{
    auto* box = LookAndFeel_V4::createSliderTextBox (slider);
    box->setColour (Label::textColourId, QVTL_RoleColours[QVTL_RoleColourId::plainText]);
    box->setColour (Label::backgroundColourId, QVTL_RoleColours[QVTL_RoleColourId::plainBackground]);
    box->setColour (Label::outlineColourId, QVTL_RoleColours[QVTL_RoleColourId::plainOutline]);
    box->setColour (Label::textWhenEditingColourId, QVTL_RoleColours[QVTL_RoleColourId::plainText]);
    box->setColour (Label::backgroundWhenEditingColourId,
                    QVTL_RoleColours[QVTL_RoleColourId::plainBackground]);
    box->setColour (Label::outlineWhenEditingColourId, QVTL_RoleColours[QVTL_RoleColourId::plainOutline]);
    box->setFont (Font (18.0f));
    return box;
}

QvTimeOfDayEditor::QvTimeOfDayEditor (int minute, int minuteStep)
{
    // With steps below 2 both ranges start at -1, so the minus buttons can go one below 0 and the
    // handlers wrap the value; with larger steps they stop at 0. The maxima 24 and 60 can be
    // reached, so the handlers carry them upward.
    const double lowest = minuteStep < 2 ? -1.0 : 0.0;
    configureSlider (hourStepper, lowest, 24.0, 1.0);
    configureSlider (minuteStepper, lowest, 60.0, (double) minuteStep);

    const int inDay = minute % 1440;
    hourStepper.setValue (inDay / 60, dontSendNotification);
    minuteStepper.setValue (inDay % 60, dontSendNotification);
    // Set after the initial values, which are also written silently, so building the editor
    // reports nothing.
    hourStepper.onValueChange = [this] { hourChanged(); };
    minuteStepper.onValueChange = [this] { minuteChanged(); };

    colon.setText (":", dontSendNotification);
    colon.setEditable (false);
    colon.setJustificationType (Justification::centred);
    colon.setBorderSize ({}); // the gap is 12 px: with the label's usual border no colon fits in it
    addAndMakeVisible (colon);
}

QvTimeOfDayEditor::~QvTimeOfDayEditor()
{
    hourStepper.setLookAndFeel (nullptr);
    minuteStepper.setLookAndFeel (nullptr);
}

void QvTimeOfDayEditor::configureSlider (Slider& slider, double minimum, double maximum, double interval)
{
    slider.setLookAndFeel (&lookAndFeel);
    slider.setSliderStyle (Slider::IncDecButtons);
    slider.setIncDecButtonsMode (Slider::incDecButtonsNotDraggable);
    slider.setRange (minimum, maximum, interval);
    slider.setTextBoxStyle (Slider::TextBoxLeft, false, 48, 32);
    // Both steppers share this format, so values outside 0..59 show clamped: 60 as 59 and -1 as
    // 00.
    slider.textFromValueFunction = [] (double value)
    { return twoDigits (jlimit (0, 59, roundToInt (value))); };
    slider.valueFromTextFunction = [] (const String& text) { return (double) text.getIntValue(); };
    slider.updateText();
    addAndMakeVisible (slider);
}

void QvTimeOfDayEditor::hourChanged()
{
    int h = roundToInt (hourStepper.getValue());
    // The hour wraps on its own without touching the minutes: -1 becomes 23 and 24 becomes 0.
    if (h < 0)
        h = 23;
    else if (h >= 24)
        h = 0;

    // Written silently so that the corrected value does not call hourChanged again.
    hourStepper.setValue (h, dontSendNotification);
    report();
}

void QvTimeOfDayEditor::minuteChanged()
{
    int m = roundToInt (minuteStepper.getValue());
    int h = roundToInt (hourStepper.getValue());

    // A minute past either end carries into the hour: 23:59 plus one gives 60, so 00:00; 00:00
    // minus one gives -1, so 23:59.
    if (m >= 60)
    {
        m = 0;
        h = (h + 1) % 24;
    }
    else if (m < 0)
    {
        m = 59;
        h = (h + 23) % 24;
    }

    minuteStepper.setValue (m, dontSendNotification);
    hourStepper.setValue (h, dontSendNotification);
    report();
}

void QvTimeOfDayEditor::report()
{
    // Reports minutes since midnight; 13:05 is reported as 785.
    if (onTimeChanged)
        onTimeChanged (roundToInt (hourStepper.getValue()) * 60 + roundToInt (minuteStepper.getValue()));
}

void QvTimeOfDayEditor::paint (Graphics& g)
{
    g.fillAll (QVTL_RoleColours[QVTL_RoleColourId::plainBackground]);
}

void QvTimeOfDayEditor::resized()
{
    const int b = jmax (getWidth() - 16, 0);
    const int sh = jmax (getHeight() - 12, 0);
    // Leaves 8-pixel margins at the sides, 6 at top and bottom, and a 12-pixel gap for the colon.
    // Example: 200 x 44 gives steppers 86 x 32 at x 8 and x 106, with the colon 12 wide at x 94.
    const int half = (b - 12) / 2;
    const int hw = jmin (b, half);
    const int mw = jmin (b - hw, half);

    hourStepper.setBounds (8, 6, hw, sh);
    minuteStepper.setBounds (b - mw + 8, 6, mw, sh);
    colon.setBounds (hw + 8, 6, b - hw - mw, sh);
}

//==============================================================================
QvTimeOfDayPopup::QvTimeOfDayPopup (int minuteOfDay, int minuteStep, Rectangle<int> anchorInParent)
    : editor (minuteOfDay, minuteStep), anchor (anchorInParent)
{
    editor.setSize (200, 44);
    editor.onTimeChanged = [this] (int minute)
    {
        if (onTimeChanged)
            onTimeChanged (minute);
    };
    addAndMakeVisible (editor);

    setWantsKeyboardFocus (true);
    setInterceptsMouseClicks (true, true);
}

void QvTimeOfDayPopup::resized()
{
    const int W = getWidth(), H = getHeight();

    // A 216 x 60 box below the anchor, or above it when there is no room below, kept inside.
    const int x0 = anchor.getX() + anchor.getWidth() / 2 - 108;
    // The box is 216 x 60, centred on the anchor's middle; it goes 6 pixels below the anchor when
    // its bottom then fits within H, otherwise 6 pixels above.
    const int y0 = anchor.getBottom() + 66 <= H ? anchor.getBottom() + 6 : anchor.getY() - 66;
    // The clamps keep 4 pixels free at each side: at W 400 the largest x is 392 - 212 = 180, whose
    // right edge at 396 is 4 from W.
    const int cx = x0 < 4 ? 4 : jmin (x0, jmax (W - 8, 216) - 212);
    const int cy = y0 < 4 ? 4 : jmin (y0, jmax (H - 8, 60) - 56);
    const int cw = jmin (jmax (W - 8, 0), 216);
    const int ch = jmin (jmax (H - 8, 0), 60);
    editor.setBounds (cx + 8, cy + 8, jmax (cw, 16) - 16, jmax (ch, 16) + 4);

    const auto e = editor.getBounds().toFloat();
    const auto o = e.getX() - 8.0f, t0 = e.getY() - 8.0f;
    const auto bw = jmax (e.getWidth(), -16.0f) + 16.0f, bh = jmax (e.getHeight(), -16.0f) + 16.0f;

    Path bubble;
    bubble.startNewSubPath (o, t0);
    bubble.lineTo (o + bw / 2 - 10.0f, t0);
    bubble.lineTo (o + bw / 2, t0 - 16.0f); // the pointer, always on the top edge
    bubble.lineTo (o + bw / 2 + 10.0f, t0);
    bubble.lineTo (o + bw, t0);
    bubble.lineTo (o + bw, t0 + bh);
    bubble.lineTo (o, t0 + bh);
    bubble.closeSubPath();
    bubblePath = bubble.createPathWithRoundedCorners (5.0f);

    PathStrokeType (1.0f, PathStrokeType::mitered, PathStrokeType::butt)
        .createStrokedPath (outlinePath, bubblePath);
}

void QvTimeOfDayPopup::paint (Graphics& g)
{
    DropShadow (Colour (0xbf6a6a6a), 14, {}).drawForPath (g, bubblePath);
    g.setColour (QVTL_RoleColours[QVTL_RoleColourId::plainBackground]);
    g.fillPath (bubblePath);
    g.setColour (Colour (0x40ffffff));
    g.fillPath (outlinePath);
}

void QvTimeOfDayPopup::mouseDown (const MouseEvent&)
{
    if (onDismiss)
        onDismiss();
}

bool QvTimeOfDayPopup::keyPressed (const KeyPress& key)
{
    // Only an Escape without modifiers is taken; every other key returns false and goes on to
    // other handlers.
    if (key.getKeyCode() != KeyPress::escapeKey || key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (onDismiss)
        onDismiss();
    return true;
}

void QvTimeOfDayPopup::parentSizeChanged()
{
    // Keeps the overlay covering the parent; the new size triggers resized, which places the box
    // again against the anchor stored when the popup was built.
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

//==============================================================================
QvTimePicker::QvTimePicker()
{
    setColour (textColourId, QVTL_RoleColours[QVTL_RoleColourId::plainText]);
    setColour (backgroundColourId, Colour (0x59000000));
    setColour (outlineColourId, QVTL_RoleColours[QVTL_RoleColourId::plainOutline]);
    setMouseCursor (MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

QvTimePicker::~QvTimePicker() { closePopup(); }

void QvTimePicker::setMinuteOfDay (int minute, bool report)
{
    // Wraps in both directions: -1 % 1440 is -1 in C++, so it becomes 1439, and 1440 becomes 0.
    int wrapped = minute % 1440;
    if (wrapped < 0)
        wrapped += 1440;

    if (wrapped == minuteOfDay)
        return;

    minuteOfDay = wrapped;
    repaint();

    if (report && onTimeChanged)
        onTimeChanged (minuteOfDay);
}

void QvTimePicker::setMinuteStep (int step)
{
    minuteStep = step;

    // The editor reads the step only when it is built, so an open popup is rebuilt to use the new
    // step.
    if (popup != nullptr)
    {
        closePopup();
        showPicker();
    }
}

void QvTimePicker::closePopup()
{
    // The popup lives in the parent; if anything deleted it there, only forget it.
    if (popupAlive == nullptr)
        popup.release();

    // Otherwise the unique_ptr deletes the popup, and a JUCE component removes itself from its
    // parent when deleted.
    popup.reset();
    popupAlive = nullptr;
}

void QvTimePicker::showPicker()
{
    closePopup();

    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    // getBounds is in the parent's coordinates, the same space as the popup that covers the
    // parent, so it serves as the anchor.
    popup = std::make_unique<QvTimeOfDayPopup> (minuteOfDay, minuteStep, getBounds());
    popup->onTimeChanged = [this] (int minute) { setMinuteOfDay (minute, true); };
    popup->onDismiss = [self = WeakReference<QvTimePicker> (this)]
    {
        // Deferred so that the popup is not deleted while its own mouseDown or keyPressed is still
        // running; the weak reference skips the close if the picker is gone by then.
        MessageManager::callAsync (
            [self]
            {
                if (auto* picker = self.get())
                    picker->closePopup();
            });
    };

    parent->addAndMakeVisible (*popup);
    popup->setBounds (parent->getLocalBounds());
    popup->toFront (false);
    popup->grabKeyboardFocus();
    popupAlive = popup.get();
}

void QvTimePicker::paint (Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The 1-pixel inset keeps the 2-pixel focus outline, centred on the box edge, inside the
    // component.
    const Rectangle<float> box (1.0f, 1.0f, jmax (0.0f, w - 2.0f), jmax (0.0f, h - 2.0f));

    g.setColour (findColour (backgroundColourId));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (findColour (outlineColourId));
    g.drawRoundedRectangle (box, 4.0f, hasKeyboardFocus (false) ? 2.0f : 1.0f);

    g.setColour (findColour (textColourId));
    // The font height is 0.55 of the component's height, capped at 18: 24 pixels gives 13.2.
    g.setFont (Font (jmin (0.55f * h, 18.0f)));
    g.drawText (twoDigits (minuteOfDay / 60) + ":" + twoDigits (minuteOfDay % 60),
                getLocalBounds(),
                Justification::centred);
}

void QvTimePicker::mouseDown (const MouseEvent&)
{
    grabKeyboardFocus();

    if (popup == nullptr)
        showPicker();
    else
        closePopup();
}

bool QvTimePicker::keyPressed (const KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    const int code = key.getKeyCode();

    // Arrows step one minute and page keys one hour, wrapping through setMinuteOfDay: 23:30 with
    // Page Up becomes 00:30.
    if (code == KeyPress::returnKey || code == KeyPress::spaceKey)
        showPicker();
    else if (code == KeyPress::upKey)
        setMinuteOfDay (minuteOfDay + 1, true);
    else if (code == KeyPress::downKey)
        setMinuteOfDay (minuteOfDay - 1, true);
    else if (code == KeyPress::pageUpKey)
        setMinuteOfDay (minuteOfDay + 60, true);
    else if (code == KeyPress::pageDownKey)
        setMinuteOfDay (minuteOfDay - 60, true);
    else
        return false;

    return true;
}

void QvTimePicker::focusGained (FocusChangeType) { repaint(); }

void QvTimePicker::focusLost (FocusChangeType) { repaint(); }

void QvTimePicker::parentHierarchyChanged()
{
    // Once the picker has no parent, it closes the popup that lives in the old parent.
    if (getParentComponent() == nullptr)
        closePopup();
}

} // namespace juce
