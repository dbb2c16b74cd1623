/*
 * Draws a fixed palette laid out from the editor's display scale, maps any colour to its nearest
 * palette entry and broadcasts a change when a swatch is clicked. A process-wide list of live
 * pickers lets picker listeners and swatch buttons take themselves out of every picker as they are
 * destroyed, so pickers keep only listener pointers and safe pointers to swatches. resized
 * computes all geometry and caches the paths, the hit rectangles and the selection ring, which
 * paint and mouseDown only read; setCurrentColour keeps the selected row, column and ring in step.
 * The close button hides the picker and calls onCloseFunc, while dismiss takes it out of its
 * parent.
 */
#include "DrakColourPicker.h"

using namespace juce;

// clang-format off
const std::array<uint32, DrakColourPicker::numColours> DrakColourPicker::swatchColours {
    0xffef4206, 0xfff15306, 0xfff36606, 0xfff57d07, 0xfff79508, 0xfff7ad0a, 0xfff3c80c, 0xffece80e,
    0xffc8ec0f, 0xff9feb14, 0xff6fea1f, 0xff26e853, 0xff16e68e, 0xff0ce4bc, 0xff0bdae4, 0xff0bafec,
    0xff0e8bef, 0xff115cf0, 0xff362af0, 0xff5d1ef0, 0xff8815ee, 0xffbd0ceb, 0xffe909e1, 0xffef07c3,

    0xffe43d06, 0xffe64e05, 0xffe86106, 0xffea7707, 0xffeb9007, 0xffebaa09, 0xffe79e0b, 0xffe1d40e,
    0xffc7df10, 0xff9fde15, 0xff6add1e, 0xff24db5d, 0xff15da96, 0xff0cd7c3, 0xff0bbfda, 0xff0a99e1,
    0xff0b6de7, 0xff0d2be9, 0xff3821e8, 0xff5618e7, 0xff8011e5, 0xffb50ae1, 0xffe007d2, 0xffe506b8,

    0xffd93905, 0xffdb4905, 0xffdc5b05, 0xffde7206, 0xffdf8b07, 0xffdfa60a, 0xffdcc40c, 0xffc6d90e,
    0xffa4da10, 0xff7fd914, 0xff4dd81c, 0xff1cd660, 0xff11d48e, 0xff09d2b3, 0xff0abfd3, 0xff0996da,
    0xff0a68e0, 0xff0927e1, 0xff351de1, 0xff4f16e0, 0xff770fdc, 0xffaf0bd7, 0xffd707c2, 0xffdb05a8,

    0xffcd3405, 0xffce4106, 0xffd05406, 0xffd26906, 0xffd38106, 0xffd39b08, 0xffd0b70a, 0xffbfce0c,
    0xff9ecf0d, 0xff7bcf10, 0xff50cd17, 0xff1acb55, 0xff10ca86, 0xff09c8a1, 0xff09bac8, 0xff0a95cc,
    0xff0b65d2, 0xff0b23d4, 0xff361cd2, 0xff5315d1, 0xff7b0fcf, 0xffad0acb, 0xffcc06b2, 0xffcf049c,
};
// clang-format on

//==============================================================================
Array<DrakColourPicker*>& DrakColourPicker::livePickers()
{
    // A function-local static built on first use; each picker adds itself in its constructor and
    // removes itself in its destructor.
    static Array<DrakColourPicker*> pickers;
    return pickers;
}

DrakColourPicker::Listener::~Listener()
{
    // Runs for every live picker whether or not this listener registered with it, so no later
    // change message can reach the destroyed listener.
    for (auto* picker : livePickers())
        picker->removeChangeListener (this);
}

//==============================================================================
DrakColourPicker::ColourSwatchButton::ColourSwatchButton() = default;

DrakColourPicker::ColourSwatchButton::~ColourSwatchButton()
{
    // This runs before the Component base destructor, so each SafePointer still compares equal to
    // this and the matching entries are removed instead of lingering as null ones.
    for (auto* picker : livePickers())
        picker->detachSwatch (this);
}

Colour DrakColourPicker::ColourSwatchButton::gradientBottomFor (Colour c)
{
    // A translucent black laid over the colour gives a darker shade, so the gradient runs from the
    // colour at the top to that shade at the bottom.
    return c.overlaidWith (Colour (0x33000000));
}

void DrakColourPicker::ColourSwatchButton::setColour (Colour newColour)
{
    colour = newColour;
    // resized rebuilds the gradient, which holds its own copy of the colour; without it a gradient
    // swatch would keep painting the old colour.
    resized();
    repaint();
}

void DrakColourPicker::ColourSwatchButton::resized()
{
    // Inset one pixel on each side and clamped at zero, so a swatch narrower than 2 pixels gets a
    // zero-sized face instead of a negative one.
    const Rectangle<float> face (1.0f,
                                 1.0f,
                                 jmax ((float) getWidth() - 2.0f, 0.0f),
                                 jmax ((float) getHeight() - 2.0f, 0.0f));

    facePath.clear();
    facePath.addRoundedRectangle (face, 2.0f);
    // Both rings are outlines of the face, built once here; paint uses the wider one while the
    // mouse is over.
    PathStrokeType (2.0f).createStrokedPath (ring2Path, facePath);
    PathStrokeType (1.0f).createStrokedPath (ring1Path, facePath);

    // The gradient runs vertically from the face's top edge to its bottom edge and is left as it
    // was when the face has no path.
    if (! facePath.isEmpty())
        gradient = ColourGradient (colour,
                                   0.0f,
                                   face.getY(),
                                   gradientBottomFor (colour),
                                   0.0f,
                                   face.getBottom(),
                                   false);
}

void DrakColourPicker::ColourSwatchButton::paint (Graphics& g)
{
    if (useGradient)
        g.setGradientFill (gradient);
    else
        g.setColour (colour);
    g.fillPath (facePath);

    // Pressed or active brightens the ring; hover alone only widens it.
    g.setColour (Colour (pressed || active ? 0xaaffffff : 0x33ffffff));
    g.fillPath (over ? ring2Path : ring1Path);
}

void DrakColourPicker::ColourSwatchButton::mouseEnter (const MouseEvent&)
{
    over = true;
    repaint();
}

void DrakColourPicker::ColourSwatchButton::mouseExit (const MouseEvent&)
{
    over = false;
    // Leaving the swatch cancels a press, so the bright ring does not stay after a drag out.
    pressed = false;
    repaint();
}

void DrakColourPicker::ColourSwatchButton::mouseDown (const MouseEvent&)
{
    pressed = true;
    over = true;
    repaint();

    // onMouseDownFunc starts as an empty lambda; the test also covers a caller that set it to
    // null.
    if (onMouseDownFunc)
        onMouseDownFunc();
}

void DrakColourPicker::ColourSwatchButton::mouseUp (const MouseEvent& e)
{
    pressed = false;
    // A release outside the bounds also drops the hover state, so the thin ring shows again.
    if (! getLocalBounds().contains (e.getPosition()))
        over = false;
    repaint();
}

//==============================================================================
DrakColourPicker::CloseButton::CloseButton() : Button (String())
{
    // Clicking the close button leaves keyboard focus where it was.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void DrakColourPicker::CloseButton::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    circlePath.clear();
    circlePath.addEllipse (1.0f, 1.0f, w - 2.0f, h - 2.0f);
    PathStrokeType (1.0f).createStrokedPath (outlinePath, circlePath);

    // e and v are half the inner width and height; the bars are e and v long, and the thickness t
    // is a fifth of e but at least one pixel. Example: an 18 by 18 button gives e = 8, v = 8, t =
    // 1.6, both bars 8 long and centred on (9, 9).
    const auto e = (w - 2.0f) * 0.5f;
    const auto v = (h - 2.0f) * 0.5f;
    const auto t = jmax (0.2f * e, 1.0f);
    const Point<float> c (w * 0.5f, h * 0.5f);

    crossPath.clear();
    crossPath.addRectangle (c.x - e * 0.5f, c.y - t * 0.5f, e, t);
    crossPath.addRectangle (c.x - t * 0.5f, c.y - v * 0.5f, t, v);
    // Turning the plus sign by a quarter of pi about the centre makes it an X.
    crossPath.applyTransform (AffineTransform::rotation (MathConstants<float>::pi / 4.0f, c.x, c.y));
}

void DrakColourPicker::CloseButton::paintButton (Graphics& g, bool isMouseOver, bool isButtonDown)
{
    g.setColour (Colour (isButtonDown ? 0xff777777 : isMouseOver ? 0xffbbbbbb : 0xffffffff));
    g.fillPath (circlePath);
    g.setColour (Colour (0xff000000));
    g.fillPath (outlinePath);
    g.fillPath (crossPath);
}

//==============================================================================
DrakColourPicker::DrakColourPicker (QvPluginEditor* editorForScale) : editor (editorForScale)
{
    livePickers().add (this);

    addAndMakeVisible (closeButton);
    closeButton.setAlwaysOnTop (true);
    // Hides only a visible picker, then calls onCloseFunc in either case.
    closeButton.onClick = [this]
    {
        if (isVisible())
            setVisible (false);
        if (onCloseFunc)
            onCloseFunc();
    };
}

DrakColourPicker::~DrakColourPicker()
{
    // Leaves the live list first, then lets go of the attached swatches and every change listener.
    livePickers().removeFirstMatchingValue (this);
    removeAllListeners();
}

float DrakColourPicker::getEditorScale() const
{
    // No editor, or one already destroyed (the SafePointer then reads null), gives the design
    // size.
    if (editor == nullptr)
        return 1.0f;

    const int index = editor->getScaleParameterIndex();
    // The editor does not check this index, so it is checked here; a negative index or one past
    // the list gives 1.
    if (! isPositiveAndBelow (index, editor->getNumEditorParameters()))
        return 1.0f;

    return (float) (double) editor->getEditorParameter (index);
}

void DrakColourPicker::attachSwatch (ColourSwatchButton* swatch)
{
    // Null is ignored and duplicates are kept; detachSwatch removes every copy.
    if (swatch != nullptr)
        attachedSwatches.add (swatch);
}

int DrakColourPicker::getNumAttachedSwatches() const
{
    int count = 0;
    // Counts only entries whose SafePointer still points at a live swatch.
    for (auto& swatch : attachedSwatches)
        if (swatch != nullptr)
            ++count;
    return count;
}

void DrakColourPicker::detachSwatch (ColourSwatchButton* swatch)
{
    // Walks backwards so removing an entry does not skip the one after it.
    for (int i = attachedSwatches.size(); --i >= 0;)
        if (attachedSwatches.getReference (i) == swatch)
            attachedSwatches.remove (i);
}

void DrakColourPicker::removeAllListeners()
{
    for (auto& swatch : attachedSwatches)
    {
        if (swatch != nullptr)
        {
            // The owner sets active when it attaches a swatch; clearing it here means no swatch
            // keeps the bright ring once the picker lets go.
            swatch->active = false;
            swatch->repaint();
        }
    }

    attachedSwatches.clear();
    removeAllChangeListeners();
}

void DrakColourPicker::dismiss()
{
    stopTimer();
    // With no parent only the timer stops.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

// Every timer tick dismisses the picker.
void DrakColourPicker::timerCallback() { dismiss(); }

Rectangle<int> DrakColourPicker::getSwatchBounds (int index) const
{
    // An index outside 0 to numColours minus 1 gives an empty rectangle.
    return isPositiveAndBelow (index, numColours) ? swatchRects[(size_t) index] : Rectangle<int>();
}

void DrakColourPicker::setCurrentColour (Colour colour, bool notify)
{
    // Squared red, green and blue distance, at most 3 × 255² = 195075, well inside int; starting
    // at int's maximum means entry 0 always becomes the first best.
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();

    for (int i = 0; i < numColours; ++i)
    {
        const Colour entry (swatchColours[(size_t) i]);
        const int dr = (int) entry.getRed() - (int) colour.getRed();
        const int dg = (int) entry.getGreen() - (int) colour.getGreen();
        const int db = (int) entry.getBlue() - (int) colour.getBlue();
        const int distance = dr * dr + dg * dg + db * db;

        if (distance < bestDistance) // a later entry must be strictly nearer
        {
            best = i;
            bestDistance = distance;
        }
    }

    // Example: best = 30 gives row 30 / 24 = 1 and column 30 % 24 = 6.
    selectedRow = best / columns;
    selectedColumn = best % columns;
    // The table entry, not the requested colour, becomes current, so getCurrentColour always
    // returns a palette colour.
    currentColour = swatchColours[(size_t) best];
    rebuildRing();
    repaint();

    if (notify)
        sendChangeMessage();
}

void DrakColourPicker::rebuildRing()
{
    // Uses the scale cached by the last resized and the swatch rectangle of the last layout, so it
    // must follow a layout to match the screen.
    const auto s = scale;
    Path ring;
    ring.addRoundedRectangle (swatchRects[(size_t) (selectedRow * columns + selectedColumn)].toFloat(),
                              4.0f * s);
    selectionRing.clear();
    PathStrokeType (3.0f * s).createStrokedPath (selectionRing, ring);
}

void DrakColourPicker::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The scale is read once per layout and cached for rebuildRing, so a scale change shows at the
    // next resized.
    const auto s = scale = getEditorScale();

    closeButton.setBounds (roundToInt (8.0f * s),
                           roundToInt (8.0f * s),
                           roundToInt (18.0f * s),
                           roundToInt (18.0f * s));

    backgroundPath.clear();
    // The background sits one pixel in; the border's centre line sits half a pixel in, so its
    // one-pixel stroke covers the outermost pixel around the background.
    backgroundPath.addRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 11.0f);
    Path border;
    border.addRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 11.5f);
    PathStrokeType (1.0f).createStrokedPath (borderPath, border);

    const auto g = 6.0f * s;
    // Four rows of side e with three gaps g fill three quarters of the height, starting an eighth
    // of the way down; the 24 columns with 23 gaps are centred across. Example: h = 200 and s = 1
    // give g = 6 and e = (150 − 18) / 4 = 33, a grid from y = 25 to 175 that is 930 wide.
    const auto e = (0.75f * h - 3.0f * g) / 4.0f;
    const auto x0 = (w - (24.0f * e + 23.0f * g)) / 2.0f;
    const auto y0 = h / 8.0f;

    for (int r = 0; r < rows; ++r)
    {
        for (int c = 0; c < columns; ++c)
        {
            const auto i = (size_t) (r * columns + c);
            const Rectangle<float> square (x0 + (float) c * (e + g), y0 + (float) r * (e + g), e, e);

            swatchFaces[i].clear();
            swatchFaces[i].addRoundedRectangle (square, 4.0f * s);

            Path edge;
            edge.addRoundedRectangle (square.reduced (s * 0.5f), 3.5f * s);
            swatchEdges[i].clear();
            PathStrokeType (s).createStrokedPath (swatchEdges[i], edge);

            // Rounded copies used for hit testing and getSwatchBounds; they may differ from the
            // painted face by a pixel.
            swatchRects[i] = { roundToInt (square.getX()),
                               roundToInt (square.getY()),
                               roundToInt (e),
                               roundToInt (e) };
        }
    }

    // paint and mouseDown read this instance copy, refilled from the table at each layout.
    colours = swatchColours;
    // Re-selecting the current colour without notifying rebuilds the ring at the new swatch
    // positions and sends no change message for a mere layout.
    setCurrentColour (Colour (currentColour), false);
}

void DrakColourPicker::visibilityChanged()
{
    // Rebuilds the ring whenever the picker is shown or hidden.
    rebuildRing();
    repaint();
}

void DrakColourPicker::paint (Graphics& g)
{
    g.setColour (Colour (0xff1c1c1c));
    g.fillPath (backgroundPath);
    g.setColour (Colour (0xaadddddd));
    g.fillPath (borderPath);

    for (size_t i = 0; i < (size_t) numColours; ++i)
    {
        g.setColour (Colour (colours[i]));
        g.fillPath (swatchFaces[i]);
    }

    g.setColour (Colour (0x33ffffff));
    for (const auto& edge : swatchEdges)
        g.fillPath (edge);

    // Drawn last so the ring lies over the swatch faces and their edges.
    if (! selectionRing.isEmpty())
    {
        g.setColour (Colour (0xffeeeeee));
        g.fillPath (selectionRing);
    }
}

void DrakColourPicker::mouseDown (const MouseEvent& e)
{
    // Converted to this component's coordinates, the space swatchRects are kept in.
    const auto p = e.getEventRelativeTo (this).getPosition();

    for (int i = 0; i < numColours; ++i)
    {
        if (swatchRects[(size_t) i].contains (p))
        {
            // The colour is an exact table entry, so setCurrentColour finds it at distance 0,
            // selects the clicked index unless an earlier entry holds the same value, and
            // notifies.
            setCurrentColour (Colour (colours[(size_t) i]), true);
            repaint();
            return;
        }
    }
}
