/*
 * Builds and paints an FFT display's grid lines and their dB and frequency labels as two filled
 * paths. dB maps linearly to y, with the top at dbMaximum, and frequency maps by log10 to x.
 * setSize stores the size and marks both paths dirty. Each paint rebuilds a path only if its
 * atomic flag is still set, clearing the flag as it does so, and then fills the stored path.
 */
#include "QvFftRuller.h"

#include "gui_toolkit/QvDrawing.h"

#include <cmath>

namespace juce::qv::gui_meter
{
void QvFftRuller::setSize (int, int, int newWidth, int newHeight)
{
    width = (float) newWidth;
    height = (float) newHeight;
    markDirty();
}

void QvFftRuller::markDirty() noexcept
{
    labelsDirty.exchange (true);
    gridDirty.exchange (true);
}

namespace
{
    bool consume (std::atomic<bool>& flag) noexcept
    {
        bool expected = true;
        // Returns true only for the call that switches the flag from true to false, so one set of
        // the flag triggers exactly one rebuild.
        return flag.compare_exchange_strong (expected, false);
    }
} // namespace

void QvFftRuller::paintOutlines (Graphics& g)
{
    paintLabels (g);
    paintGrid (g);
}

void QvFftRuller::paintLabels (Graphics& g)
{
    if (consume (labelsDirty))
        createLabelsPath (labelsPath);
    g.setColour (labelColour);
    fillIfVisible (g, labelsPath);
}

void QvFftRuller::paintGrid (Graphics& g)
{
    if (consume (gridDirty))
        createGridPath (gridPath);
    g.setColour (gridColour);
    fillIfVisible (g, gridPath);
}

void QvFftRuller::fillIfVisible (Graphics& g, const Path& path)
{
    // Skips painting when the path is empty or nothing of the graphics context is visible.
    if (path.isEmpty() || g.getClipBounds().isEmpty())
        return;
    g.fillPath (path);
}

//==============================================================================
float QvFftRuller::dbToY (float db) const noexcept
{
    // dbMaximum maps to 0 and dbMinimum to height: with -100..0 and height 200, -50 gives 50 *
    // -200 / 100 + 200 = 100.
    return (db - dbMinimum) * (0.0f - height) / (dbMaximum - dbMinimum) + height;
}

float QvFftRuller::frequencyToX (float frequency) const noexcept
{
    // With 20 Hz to 20 kHz over width 600, 200 Hz gives log10(10) / (3 / 600) = 200.
    return std::log10 (frequency / lowestFrequency)
           / (std::log10 (highestFrequency / lowestFrequency) / width);
}

float QvFftRuller::dbStep() const noexcept
{
    const float range = dbMaximum - dbMinimum;
    // A reversed range is negative and so always takes this branch; a range of 60 gives 10, one of
    // 120 gives 20.
    if (range < 40.0f)
        return 5.0f;
    return std::abs (range) < 100.0f ? 10.0f : 20.0f;
}

String QvFftRuller::frequencyText (float frequency)
{
    if (frequency < 1000.0f)
        return String (frequency);

    // Whole thousands drop the decimals, so 2000 gives "2k" and 2500 gives "2.5k".
    const bool wholeKilo = (long) std::lround (frequency) % 1000 == 0;
    return (wholeKilo ? String (frequency / 1000.0f) : String (frequency / 1000.0f, 1)) + "k";
}

void QvFftRuller::addLabelText (Path& path,
                                const Font& font,
                                const String& text,
                                Rectangle<float> box,
                                Justification justification)
{
    juce::qv::addTextToPath (path,
                             font,
                             text,
                             justification,
                             false,
                             box.getX(),
                             box.getY(),
                             box.getWidth(),
                             box.getHeight(),
                             1.0f);
}

void QvFftRuller::createLabelsPath (Path& path)
{
    path.clear();
    auto addText = [&] (const String& text, Rectangle<float> box, Justification j)
    { addLabelText (path, labelFont, text, box, j); };

    // The top label is drawn top-right, half a box lower, so it stays inside the area instead of
    // centring on y 0.
    addText (String (dbMaximum),
             dbLabelBox.translated (0.0f, dbLabelBox.getHeight() * 0.5f),
             Justification::topRight);
    forEachDbRow (
        [&] (float v)
        { addText (String (v), dbLabelBox.translated (0.0f, dbToY (v)), Justification::centredRight); });

    // With less than one octave of range, or NaN limits, no frequency labels are drawn.
    if (! (highestFrequency > 2.0f * lowestFrequency))
        return;

    forEachGridFrequency (
        [&] (float f, int counter)
        {
            // Only grid frequencies whose counter is 0, 1 or 4 get a label; the others get just a
            // grid line.
            if (counter == 1 || counter == 4 || counter == 0)
                addText (frequencyText (f),
                         frequencyLabelBox.translated (frequencyToX (f), 0.0f),
                         Justification::centred);
        });
}

void QvFftRuller::createGridPath (Path& path)
{
    path.clear();
    const float t = lineThickness;
    // Each horizontal line is t thick and centred on its row's y.
    forEachDbRow ([&] (float v) { path.addRectangle (0.0f, dbToY (v) - t * 0.5f, width, t); });

    if (! (highestFrequency > 2.0f * lowestFrequency))
        return;

    forEachGridFrequency ([&] (float f, int)
                          { path.addRectangle (frequencyToX (f) - t * 0.5f, 0.0f, t, height); });
}
} // namespace juce::qv::gui_meter
