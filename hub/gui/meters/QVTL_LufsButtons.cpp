/*
 * Three loudness-screen buttons. The pause button builds its face, stroked outline and name as
 * paths in resized. A message-thread timer flips the blink phase that paintButton hands to the
 * shared convex-button painter. The reset button draws a green disc with a cross, built as a plus
 * sign and turned 45 degrees. The property button steps its screen's parameter on each click and
 * learns the new value back through its parameter listener, which rewrites the title label.
 */
#include "QVTL_LufsButtons.h"

#include "gui_toolkit/QvDrawing.h"
#include "gui_toolkit/QvWidgetStyle.h"
#include "hub/params/Drak_ParamIds.h"

#include <cmath>

//==============================================================================
QVTL_LufsPauseButton::QVTL_LufsPauseButton (const juce::String& name) : Qv_ComponentWithHint (name) {}

void QVTL_LufsPauseButton::setBlinking (bool shouldBlink)
{
    // Starting turns the phase on at once, and stopping also clears it, so a stopped button never
    // stays in the lit phase.
    blinking = blinkPhase = shouldBlink;
    if (shouldBlink)
        startTimer (blinkMs);
    else
        stopTimer();
    repaint();
}

void QVTL_LufsPauseButton::timerCallback()
{
    // One full on-off cycle takes two ticks, 800 ms at blinkMs = 400.
    blinkPhase = ! blinkPhase;
    repaint();
}

void QVTL_LufsPauseButton::resized()
{
    const int w = getWidth(), h = getHeight();
    // Sizes under 3 px give an empty face instead of one with a negative size.
    const float fw = w < 3 ? 0.0f : (float) (w - 2), fh = h < 3 ? 0.0f : (float) (h - 2);

    face.clear();
    face.addRoundedRectangle (1.0f, 1.0f, fw, fh, 6.0f, 6.0f, true, true, true, true);
    outline.clear();
    // The outline is the 1.5 px stroke of the face, kept as a path to be filled.
    juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (outline, face);
    // The name is turned into a path within the size less 4 px, held at zero for tiny sizes.
    juce::qv::addTextToPath (text,
                             juce::Font (18.0f, juce::Font::bold),
                             getName(),
                             juce::Justification::centred,
                             true,
                             2.0f,
                             2.0f,
                             (float) juce::jmax (w - 4, 0),
                             (float) juce::jmax (h - 4, 0),
                             1.0f);
    repaint();
}

void QVTL_LufsPauseButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The blink flag passed on is true only while blinking and in the lit phase.
    juce::qv::paintConvexButton (g, face, outline, text, blinking && blinkPhase, highlighted, down);
}

void QVTL_LufsPauseButton::enablementChanged()
{
    setAlpha (isEnabled() ? 1.0f : 64.0f / 255.0f);
    Button::enablementChanged();
    repaint();
}

//==============================================================================
QVTL_LufsResetButton::QVTL_LufsResetButton (const juce::String& name) : juce::Button (name) {}

void QVTL_LufsResetButton::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();

    face.clear();
    face.addEllipse (1.0f, 1.0f, w - 2.0f, h - 2.0f);
    outline.clear();
    juce::PathStrokeType (1.0f).createStrokedPath (outline, face);

    // c and v are 80% of the width and height less 8, and the arm is 17.5% of c, at least 1 px. At
    // 40 x 40 that gives c = v = 25.6 and a half-arm a = 2.24. The twelve points trace a plus
    // sign, which the rotation at the end turns into an X about the centre.
    const float c = 0.8f * (w - 8.0f), v = 0.8f * (h - 8.0f), arm = juce::jmax (0.175f * c, 1.0f);
    const float cx = w * 0.5f, cy = h * 0.5f, a = arm * 0.5f;
    cross.clear();
    cross.startNewSubPath (cx - a, cy - v * 0.5f);
    cross.lineTo (cx + a, cy - v * 0.5f);
    cross.lineTo (cx + a, cy - a);
    cross.lineTo (cx + c * 0.5f, cy - a);
    cross.lineTo (cx + c * 0.5f, cy + a);
    cross.lineTo (cx + a, cy + a);
    cross.lineTo (cx + a, cy + v * 0.5f);
    cross.lineTo (cx - a, cy + v * 0.5f);
    cross.lineTo (cx - a, cy + a);
    cross.lineTo (cx - c * 0.5f, cy + a);
    cross.lineTo (cx - c * 0.5f, cy - a);
    cross.lineTo (cx - a, cy - a);
    cross.closeSubPath();
    cross.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi / 4.0f, cx, cy));
}

void QVTL_LufsResetButton::paintButton (juce::Graphics& g, bool, bool down)
{
    // A pressed button shows the darker green.
    g.setColour (juce::Colour (down ? 0xff007700 : 0xff00dd00));
    g.fillPath (face);
    g.setColour (juce::Colour (0xff111111));
    g.fillPath (outline);
    g.fillPath (cross);
}

//==============================================================================
QVTL_LufsPropertyButton::QVTL_LufsPropertyButton (juce::QvParamsManager& paramsToUse, int screen)
    : Qv_ComponentWithHint ("LufsPropertyButton")
    , params (paramsToUse)
    , propertyId (Drak_ParamId::lufsPropertyButton.of (screen))
{
    // Neither label takes clicks, so a click anywhere on it reaches the button.
    for (auto* label : { &titleLabel, &hintLabel })
    {
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }

    onClick = [this]
    {
        // Worked: 4 steps to 0, and -3 steps to (-2 + 5) % 5 = 3.
        const int p = (int) params.getNonAutomatableValue (propertyId);
        // a stored value outside 0..4 steps on as its remainder would
        params.setNonAutomatableValue (nullptr,
                                       propertyId,
                                       ((p + 1) % numProperties + numProperties) % numProperties);
    };
    registration = params.addNonAutomatableParamListener (this, propertyId);
}

QVTL_LufsPropertyButton::~QVTL_LufsPropertyButton() = default;

juce::String QVTL_LufsPropertyButton::titleOf (int property)
{
    // 0 and every value outside 1 to 4 read as "TIMER".
    switch (property)
    {
        case 1:
            return "TARGET";
        case 2:
            return "SHORT - MIN";
        case 3:
            return "SHORT - MAX";
        case 4:
            return "dB TP LIMIT";
        default:
            return "TIMER";
    }
}

void QVTL_LufsPropertyButton::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    // Only this button's own property parameter changes the title.
    if (index == propertyId)
        titleLabel.setText (titleOf ((int) value), juce::dontSendNotification);
}

void QVTL_LufsPropertyButton::resized()
{
    const int w = getWidth(), h = getHeight();
    // For odd h the title is one pixel taller than half and the hint starts at h / 2. At h = 41
    // both are 21 high and overlap by one row, so together they cover the full height.
    const int upper = (int) std::ceil (h / 2.0);
    titleLabel.setBounds (0, 0, w, upper);
    titleLabel.setFont (juce::Font ("Helvetica Neue", "Regular", 19.2f));
    hintLabel.setBounds (0, h / 2, w, upper);
    hintLabel.setFont (juce::Font ("Helvetica Neue", "Regular", 14.4f));
}
