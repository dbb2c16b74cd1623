#pragma once

// The hub's editor as X shows it: read back until it has settled, kept as a PNG test output, and
// checked for its bands at the default size (mode 2, scale 1).

#include "QvMessagePump.h"
#include "XWindowCapture.h"

#include <gtest/gtest.h>

#include <set>

namespace qvtest
{
/** Keeps the picture beside the build's other outputs. */
inline void keepCapture (const juce::Image& image, const juce::String& name)
{
    if (! image.isValid())
        return;

    const auto folder = juce::File (QV_HOST_CAPTURE_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

/** How many colours a small block of the picture holds: metal grain has many, a flat fill few. */
inline int coloursAround (const juce::Image& image, int cx, int cy)
{
    std::set<juce::uint32> colours;
    for (int y = cy - 4; y < cy + 4; ++y)
        for (int x = cx - 4; x < cx + 4; ++x)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return (int) colours.size();
}

/** The frame's metal is drawn: a plug-in may draw its window a while after the window is mapped. */
inline bool showsHubFrame (const juce::Image& shot)
{
    return shot.getWidth() >= 1224 && shot.getHeight() >= 673 && coloursAround (shot, 612, 206) >= 20;
}

/** Two readings of a window that agree (sampled every third pixel both ways). */
inline bool sameEveryThirdPixel (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); y += 3)
        for (int x = 0; x < a.getWidth(); x += 3)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

/** Reads the window back (the area of it, when given) until two readings agree and the reading is
    complete by the predicate; the last reading when that does not happen in time. */
inline juce::Image captureSettledWindow (unsigned long window,
                                         juce::Rectangle<int> area,
                                         const std::function<bool (const juce::Image&)>& complete,
                                         int timeoutMs = 10000)
{
    juce::Image previous, settled;

    pumpUntil (
        [&]
        {
            auto shot = x11::captureWindow (window);
            if (shot.isValid() && ! area.isEmpty())
                shot = shot.getClippedImage (area).createCopy();

            const auto same = sameEveryThirdPixel (previous, shot) && complete (shot);

            if (same)
                settled = shot;
            previous = shot;
            return same;
        },
        timeoutMs);

    return settled.isValid() ? settled : previous;
}

/** The menu bar and the frame of the window at scale 1 (its top 1224 x 423): both screen openings
    clear over their dark screens in the grainy frame. */
inline void expectHubFrameAtScaleOne (const juce::Image& shot)
{
    ASSERT_TRUE (shot.isValid());
    ASSERT_GE (shot.getWidth(), 1224);
    ASSERT_GE (shot.getHeight(), 423);

    const auto near = [] (juce::Colour a, juce::uint32 b, int tolerance)
    {
        const auto c = juce::Colour (b);
        return std::abs (a.getRed() - c.getRed()) <= tolerance
               && std::abs (a.getGreen() - c.getGreen()) <= tolerance
               && std::abs (a.getBlue() - c.getBlue()) <= tolerance;
    };

    EXPECT_TRUE (near (shot.getPixelAt (300, 3), 0xff252629, 6)) << "menu bar";

    // the frame (1942 x 632 units) is 1224 wide under the 25-pixel menu bar
    const auto s = 1224.0 / 1942.0;
    const auto at = [s] (double x, double y) { return juce::Point<int> ((int) (x * s), 25 + (int) (y * s)); };

    for (const auto& centre : { at (514, 288), at (1430, 288) })
    {
        const auto pixel = shot.getPixelAt (centre.x, centre.y);
        EXPECT_LT (pixel.getBrightness(), 0.2f) << "a dark screen at " << centre.toString();
        EXPECT_LE (coloursAround (shot, centre.x, centre.y), 12)
            << "no metal over the screen at " << centre.toString();
    }

    EXPECT_GE (coloursAround (shot, at (972, 288).x, at (972, 288).y), 20) << "metal between the screens";
    EXPECT_GE (coloursAround (shot, at (972, 600).x, at (972, 600).y), 20) << "metal under the screens";
}

/** The default window: the menu bar on top, both screen openings clear over their dark screens in
    the grainy frame, the chooser band below the frame. */
inline void expectHubWindow (const juce::Image& shot)
{
    ASSERT_TRUE (shot.isValid());
    ASSERT_EQ (shot.getWidth(), 1224);
    ASSERT_EQ (shot.getHeight(), 673);

    expectHubFrameAtScaleOne (shot);
    EXPECT_LE (coloursAround (shot, 612, 548), 4) << "the chooser band, not the frame";
}
} // namespace qvtest
