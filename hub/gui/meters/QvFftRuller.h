#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace juce::qv::gui_meter
{
/** The scale of a band meter: dB labels and rows, frequency labels and grid lines, held as two
    filled outlines (text through juce::qv::addTextToPath, lines as thin rectangles). It is not a
    component: the meter that owns it sets its size and colours and, from its own paint, lets it
    rebuild stale outlines and fill them (paintOutlines).

    This base lays a logarithmic frequency grid over a dB range; the band meters' rulers derive
    from it and replace labels and grid with their fixed 30-band layout.

    Thread contract: message thread only. The two dirty flags are atomic: a raise is an exchange
    and paint consumes it by compare-and-swap before rebuilding, so a raise that arrives during a
    rebuild stays set for the next paint.
*/
class QvFftRuller
{
public:
    QvFftRuller() = default;
    virtual ~QvFftRuller() = default;

    /** The first two arguments are ignored (the owner's origin is the ruler's). */
    virtual void setSize (int, int, int newWidth, int newHeight);
    virtual void createLabelsPath (Path& path);
    virtual void createGridPath (Path& path);

    /** Raises both dirty flags. */
    void markDirty() noexcept;

    /** The owner's paint step: rebuilds the outlines whose flag was raised, then fills labels
        and grid with their colours. */
    void paintOutlines (Graphics& g);

    /** The two halves of paintOutlines, for an owner that keeps the labels in a static picture:
        labelsStale tells that the labels must be drawn again. */
    bool labelsStale() const noexcept { return labelsDirty.load(); }
    void paintLabels (Graphics& g);
    void paintGrid (Graphics& g);

    /** Fills path unless it has no segment or g's clip is empty. */
    static void fillIfVisible (Graphics& g, const Path& path);

    //==============================================================================
    float dbToY (float db) const noexcept;
    float frequencyToX (float frequency) const noexcept;
    /** 5, 10 or 20 dB by the width of the range. */
    float dbStep() const noexcept;
    /** "20", "500", "1.5k", "2k". */
    static String frequencyText (float frequency);

    /** Calls visit (frequency, counter) for every grid frequency below the highest: multiples of
        the lowest, a decade at a time. Counter 1, 4 and 0 mark the 2, 5 and 10 multiples. */
    template <typename Visit>
    void forEachGridFrequency (Visit&& visit) const
    {
        float g = 2.0f * lowestFrequency, increment = lowestFrequency;
        int counter = 1;
        while (g < highestFrequency)
        {
            visit (g, counter);
            g += increment;
            if (counter >= 8)
            {
                increment = g;
                counter = 0;
            }
            else
            {
                ++counter;
            }
        }
    }

    //==============================================================================
    Colour backgroundColour { 0xff000000 }; // for the owner; the ruler does not paint it
    Colour labelColour { 0xffffffff };
    Colour gridColour { 0xffffffff };
    float dbMinimum = -90.0f, dbMaximum = 0.0f;
    float lowestFrequency = 10.0f, highestFrequency = 30000.0f;
    float width = 1000.0f, height = 200.0f;
    Rectangle<float> dbLabelBox, frequencyLabelBox;
    Font labelFont { 20.0f, Font::plain };
    float lineThickness = 0.25f;

    std::atomic<bool> labelsDirty { false }, gridDirty { false };
    Path gridPath, labelsPath;

protected:
    /** Appends the text's outlines, fitted on one line into the box, to path. */
    static void addLabelText (Path& path,
                              const Font& font,
                              const String& text,
                              Rectangle<float> box,
                              Justification justification);

private:
    template <typename Visit>
    void forEachDbRow (Visit&& visit) const
    {
        const float step = dbStep();
        for (float v = dbMaximum - step; v > dbMinimum; v -= step)
            visit (v);
    }

    JUCE_DECLARE_NON_COPYABLE (QvFftRuller)
};
} // namespace juce::qv::gui_meter
