/*
 * Builds the 32 numbered toggle buttons of the snapshot strip and lays them out in two rows of 16.
 * Each SnapshotNumber makes its outline paths once in its constructor: a dim ghost of every
 * segment shape in two cells, and the lit shapes of its two digits. The strip's resized sets each
 * button's glyphArea and then calls that button's resized, which scales and centres both paths
 * into it. QvSnapshotsAnimated holds the strip and only moves it between its place and a spot
 * above its own top edge.
 */
#include "QvSnapshots.h"

#include "QvToolkitSymbols.h"

namespace juce
{
const std::vector<int>& QvSnapshots::segmentsOfDigit (int digit)
{
    static const std::vector<int> digits[] = {
        { 0, 1, 2, 3, 4, 5, 6, 7 },    { 0, 10, 11, 4, 5 }, { 0, 1, 2, 9, 8, 6, 5, 4 },
        { 0, 1, 2, 9, 3, 4, 5 },       { 7, 8, 9, 2, 3 },   { 1, 0, 7, 8, 9, 3, 4, 5 },
        { 1, 0, 7, 6, 5, 4, 3, 9, 8 }, { 0, 1, 2, 3 },      { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 },
        { 0, 1, 2, 3, 4, 5, 7, 8, 9 },
    };
    static const std::vector<int> none;
    // Any digit outside 0..9 gets the empty list, so nothing of it lights.
    return isPositiveAndBelow (digit, 10) ? digits[digit] : none;
}

QvSnapshots::SnapshotNumber::SnapshotNumber (int numberShown)
    : Button ("SnapButton_" + String (numberShown)), number (numberShown)
{
    setClickingTogglesState (true);

    Path cell;
    // Shapes 0 to 16 together make one full cell; its width sets the offset of the second cell.
    for (int shape = 0; shape <= 16; ++shape)
        cell.addPath (qv::symbols::snapshotSegment (shape));

    const auto cellWidth = cell.getBounds().getWidth();
    const auto secondCell = AffineTransform::translation (cellWidth, 0.0f);

    ghostPath = cell;
    ghostPath.addPath (cell, secondCell);

    // Tens then units: number 7 gives {0, 7}, so single-digit numbers show a leading zero; 32
    // gives {3, 2}.
    const int digits[] = { (number / 10) % 10, number % 10 };
    for (int d = 0; d < 2; ++d)
        for (int shape : segmentsOfDigit (digits[d]))
            digitPath.addPath (qv::symbols::snapshotSegment (shape), d == 0 ? AffineTransform() : secondCell);
}

void QvSnapshots::SnapshotNumber::resized()
{
    const auto ghost = ghostPath.getBounds();
    // An empty ghost or a glyphArea the strip has not set yet would give a zero height below, so
    // the paths are left untransformed.
    if (ghost.isEmpty() || glyphArea.isEmpty())
    {
        glyphTransform = {};
        return;
    }

    // Scales the ghost to 0.76666665 of the glyph height: a 30-pixel glyph area and a 23-unit
    // ghost give s = 1.0.
    const auto s = 0.76666665f * glyphArea.getHeight() / ghost.getHeight();
    const auto scaled = ghost.transformedBy (AffineTransform::scale (s));
    glyphTransform = AffineTransform::scale (s).translated (glyphArea.getCentre() - scaled.getCentre());
}

void QvSnapshots::SnapshotNumber::paintButton (Graphics& g, bool, bool)
{
    const auto w = glyphArea.getWidth(), h = glyphArea.getHeight();

    Path face;
    face.addRoundedRectangle (glyphArea, w / 10.0f);
    g.setColour (faceColour);
    g.fillPath (face);

    g.setColour (litColour.interpolatedWith (faceColour, 0.95f));
    g.fillPath (ghostPath, glyphTransform);

    const auto unlit =
        Colour::fromHSV (litColour.getHue(), litColour.getSaturation(), 0.4f, litColour.getFloatAlpha());
    g.setColour (getToggleState() ? litColour : unlit);
    g.fillPath (digitPath, glyphTransform);

    innerShadow.offset.y = (int) (h * 0.066666666f);
    innerShadow.radius = (int) (w / 10.0f);
    qv::drawShadowForPath (innerShadow, g, face);
}

//==============================================================================
QvSnapshots::QvSnapshots()
{
    for (int i = 0; i < numButtons; ++i)
    {
        auto* button = snapshotButtons.add (new SnapshotNumber (i + 1));
        button->setRadioGroupId (radioGroup);
        addAndMakeVisible (button);

        button->onClick = [this, weakButton = WeakReference<Component> (button), i]
        {
            // The weak reference makes the callback do nothing once the button is deleted; only a
            // click that leaves the button on is reported.
            auto* b = dynamic_cast<Button*> (weakButton.get());
            if (! onSnapshotClicked || b == nullptr)
                return;

            if (b->getToggleState())
                onSnapshotClicked (i);
        };
    }
}

QvSnapshots::~QvSnapshots() = default;

void QvSnapshots::paint (Graphics& g) { g.fillAll (stripColour); }

void QvSnapshots::resized()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    if (W <= 0.0f)
        return;

    // The layout is 97 by 9 units and 9/97 is 0.0927835, so the tighter side picks u. Example: 970
    // x 90 gives u = 10, cells 60 x 40 and a 5-pixel margin on each side.
    const auto u = H / W >= 0.0927835f ? W / 97.0f : H / 9.0f;
    const int cw = (int) (6.0f * u), rh = (int) (4.0f * u);
    const int x0 = (getWidth() - 16 * cw) / 2;
    const int y0 = (getHeight() - 2 * rh) / 2;

    for (int i = 0; i < numButtons; ++i)
    {
        const int column = i % 16, row = i / 16;
        auto& button = *snapshotButtons[i];
        button.setBounds (x0 + column * cw, y0 + row * rh, cw, rh);

        // Glyphs are 5u by 3u in 6u by 4u cells, 95u by 7u in all, placed in float from the strip
        // so that integer button bounds do not shift them.
        const Rectangle<float> glyph ((W - 95.0f * u) / 2.0f + (float) column * 6.0f * u,
                                      (H - 7.0f * u) / 2.0f + (float) row * 4.0f * u,
                                      5.0f * u,
                                      3.0f * u);
        button.glyphArea = glyph - button.getPosition().toFloat();
        // Called directly because setBounds calls resized only when the size changes, while
        // glyphArea may have moved.
        button.resized();
    }

    repaint();
}

bool QvSnapshots::isOverStripOrChild (const MouseEvent& e) const
{
    // the buttons lie inside the strip, so this is the strip's own area
    return getLocalBounds().contains (e.getEventRelativeTo (const_cast<QvSnapshots*> (this)).getPosition());
}

void QvSnapshots::mouseEnter (const MouseEvent& e)
{
    if (mouseInside || ! isOverStripOrChild (e))
        return;

    mouseInside = true;
    if (onHoverChanged)
        onHoverChanged (true);
}

void QvSnapshots::mouseExit (const MouseEvent& e)
{
    // Leaving onto a button keeps the point inside the strip's bounds, so hover only ends when the
    // pointer leaves the strip's area.
    if (! mouseInside || isOverStripOrChild (e))
        return;

    mouseInside = false;
    if (onHoverChanged)
        onHoverChanged (false);
}

//==============================================================================
QvSnapshotsAnimated::QvSnapshotsAnimated()
{
    Desktop::getInstance().getAnimator().addChangeListener (this);
    addAndMakeVisible (strip);
}

QvSnapshotsAnimated::~QvSnapshotsAnimated()
{
    Desktop::getInstance().getAnimator().removeChangeListener (this);
}

void QvSnapshotsAnimated::resized()
{
    strip.setBounds (0, stripState == 1 ? -getHeight() : 0, getWidth(), getHeight());
}

void QvSnapshotsAnimated::paint (Graphics& g) { g.fillAll (strip.stripColour); }

void QvSnapshotsAnimated::changeListenerCallback (ChangeBroadcaster*) {}

void QvSnapshotsAnimated::timerCallback() { stopTimer(); }

} // namespace juce
