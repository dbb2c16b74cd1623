/*
 * Draws a curved back arrow as a path that is first filled and then stroked. The path is rebuilt
 * on every resize from the scale and centre that qv::SymbolUnits derive from the button's size.
 */
#include "QVTL_BackButton.h"

#include "QvDrawing.h"
#include "QvWidgetStyle.h"

using namespace juce;

QVTL_BackButton::QVTL_BackButton() : Qv_ComponentWithHint<Button> (String()) { setOpaque (false); }

void QVTL_BackButton::resized()
{
    const qv::SymbolUnits units (*this);
    const auto s = units.scale;
    const auto cy = units.centre.y;

    scale = s;
    frame.setSize (units.width, units.height, s);

    // A left-pointing head, then the shaft bending down and back in two arcs.
    arrowPath.clear();
    arrowPath.startNewSubPath (6.0f * s, cy);
    arrowPath.lineTo (15.0f * s, cy - 9.0f * s);
    arrowPath.lineTo (15.0f * s, cy - 3.375f * s);
    qv::lineToAlongArc (arrowPath,
                        { 15.0f * s, cy + 9.0f * s },
                        12.375f * s,
                        0.0f,
                        MathConstants<float>::halfPi);

    const Point<float> innerCentre (15.0f * s, cy + 19.8f * s);
    // The inner arc starts where the outer one ended and takes its radius from that point, so the
    // two curves join without a gap.
    const auto here = arrowPath.getCurrentPosition() - innerCentre;
    // Sweeps back to angle 0, the top of the inner circle, which lies straight above (15s, cy +
    // 19.8s).
    arrowPath.addCentredArc (innerCentre.x,
                             innerCentre.y,
                             here.getDistanceFromOrigin(),
                             here.getDistanceFromOrigin(),
                             0.0f,
                             std::atan2 (here.x, -here.y),
                             0.0f);
    arrowPath.lineTo (15.0f * s, cy + 9.0f * s);
    arrowPath.closeSubPath();

    // Stretches x by 1.2 and shifts it 1 px left, squeezes y to 0.85, then moves the result by
    // (0.8, 2.75) scaled units.
    arrowPath.applyTransform (
        AffineTransform (1.2f, 0.0f, -1.0f, 0.0f, 0.85f, 0.0f).translated (0.8f * s, 2.75f * s));
}

void QVTL_BackButton::paintButton (Graphics& g, bool, bool)
{
    g.setColour (frame.colour);
    g.fillPath (arrowPath);
    g.setColour (strokeColour);
    // The stroke width follows the scale, and the hover and pressed flags are ignored.
    g.strokePath (arrowPath, PathStrokeType (2.5f * scale, PathStrokeType::mitered, PathStrokeType::butt));
}
