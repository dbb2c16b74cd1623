/*
 * Draws a rounded push button whose caption is its component name. resized builds the face, a 1.5
 * px ring and the caption as paths. paintButton hands all three to the shared convex-button
 * painter with the lit, hover and pressed states.
 */
#include "QVTL_ConvexButton.h"

#include "QvDrawing.h"
#include "QvWidgetStyle.h"

using namespace juce;

QVTL_ConvexButton::QVTL_ConvexButton() : Qv_ComponentWithHint<Button> (String()) { setOpaque (false); }

void QVTL_ConvexButton::setName (const String& newName)
{
    Button::setName (newName);

    // A zero-sized button skips the layout; the next resized picks up the new name.
    if (getWidth() > 0 && getHeight() > 0)
        resized();
}

void QVTL_ConvexButton::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Inset 1 px on each side; jmax keeps the size at zero or more, so a 1 px wide button gets a 0
    // wide face.
    const Rectangle<float> face (1.0f, 1.0f, jmax (w, 2.0f) - 2.0f, jmax (h, 2.0f) - 2.0f);

    facePath.clear();
    facePath.addRoundedRectangle (face, 6.0f);

    Path ring;
    ring.addRoundedRectangle (face, 6.0f);
    PathStrokeType (1.5f, PathStrokeType::mitered, PathStrokeType::butt).createStrokedPath (ringPath, ring);

    qv::addTextToPath (textPath,
                       Font (18.0f, Font::bold),
                       getName(),
                       Justification::centred,
                       true,
                       2.0f,
                       2.0f,
                       jmax (w - 4.0f, 0.0f),
                       jmax (h - 4.0f, 0.0f),
                       Font::getDefaultMinimumHorizontalScaleFactor());
    repaint();
}

void QVTL_ConvexButton::paintButton (Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const bool lit = (getClickingTogglesState() || isToggleable()) && getToggleState();
    qv::paintConvexButton (g, facePath, ringPath, textPath, lit, isMouseOver, isButtonDown);
}

void QVTL_ConvexButton::enablementChanged()
{
    setAlpha (isEnabled() ? 1.0f : 0.25f);
    Button::enablementChanged();
    repaint();
}
