/*
 * Tests the drawing helpers: stack blur, path shadows and text laid out as a path. The blur is
 * checked bit for bit against a slow reference on random alpha masks. The reference applies a
 * triangular kernel along each row and then each column, clamps indices at the edges and uses the
 * blur's own divisor. The shadow tests draw a 40 px square at (30, 30) into a 100 x 100 image.
 * They check hard and blurred shadows, spread, the under-shape flag, and a four-panel sheet
 * compared with a stored golden image. The text tests check appending, clearing first, and staying
 * on one line.
 */
#include "QvGuiTestHarness.h"
#include "gui_toolkit/QvDrawing.h"
#include "gui_toolkit/QvEmbeddedFaces.h"
#include "gui_toolkit/QvStackBlur.h"

#include <vector>

using namespace juce;
using namespace qvtest::gui;

namespace
{
// The blur computed the slow way: each output is the triangular-weighted sum of its 2r + 1
// neighbours (indices clamped to the line), divided through the algorithm's tables.
std::vector<uint8> slowBlurLine (const std::vector<uint8>& in, int r)
{
    // The weights r + 1 - |k| sum to (r + 1)^2, and multiplier >> shift approximates division by
    // that sum.
    const auto divisor = qv::stackBlurDivisor (r);
    const int n = (int) in.size();
    std::vector<uint8> out (in.size());

    for (int x = 0; x < n; ++x)
    {
        uint64 sum = 0;
        for (int k = -r; k <= r; ++k)
            sum += (uint64) in[(size_t) jlimit (0, n - 1, x + k)] * (uint64) (r + 1 - std::abs (k));

        // Worked example for r = 2, whose multiplier is 456 and shift 12, on a line of all 255.
        // The sum is 9 * 255 = 2295, and 2295 * 456 >> 12 = 255.
        out[(size_t) x] = (uint8) ((sum * divisor.multiplier) >> divisor.shift);
    }
    return out;
}

Image slowStackBlur (const Image& source, int radius)
{
    // The reference clamps the radius to 2..254. This is why radii 0, 1 and 300 below must equal
    // the radii they clamp to.
    const int r = jlimit (2, 254, radius);
    auto image = source.createCopy();

    // each row, then each column: pixel i of line j is at at (i, j)
    auto pass = [&image, r] (int lines, int length, std::function<Point<int> (int, int)> at)
    {
        for (int j = 0; j < lines; ++j)
        {
            std::vector<uint8> line;
            for (int i = 0; i < length; ++i)
                line.push_back (image.getPixelAt (at (i, j).x, at (i, j).y).getAlpha());

            const auto blurred = slowBlurLine (line, r);
            for (int i = 0; i < length; ++i)
                image.setPixelAt (at (i, j).x, at (i, j).y, Colours::white.withAlpha (blurred[(size_t) i]));
        }
    };

    // Rows first, then columns. Each pass rounds down, so the order must match the fast blur's for
    // a bit-exact result.
    pass (image.getHeight(), image.getWidth(), [] (int i, int j) { return Point<int> (i, j); });
    pass (image.getWidth(), image.getHeight(), [] (int i, int j) { return Point<int> (j, i); });
    return image;
}

Image randomMask (int w, int h, Random& random)
{
    // A cleared SingleChannel image in which every pixel gets a random alpha from 0 to 255.
    Image image (Image::SingleChannel, w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, Colours::white.withAlpha ((uint8) random.nextInt (256)));
    return image;
}

const Path& square()
{
    // Built once and shared by every shadow test: a 40 x 40 square at (30, 30).
    static const Path p = []
    {
        Path s;
        s.addRectangle (30.0f, 30.0f, 40.0f, 40.0f);
        return s;
    }();
    return p;
}

// inner selects drawShadowForPath, whose ink stays within the path. underShape is used only for
// the outer shadow.
Image shadowOf (const Path& path, const qv::ShadowStyle& style, bool inner, bool underShape = true)
{
    return draw (100,
                 100,
                 [&] (Graphics& g)
                 {
                     if (inner)
                         qv::drawShadowForPath (style, g, path);
                     else
                         qv::drawShadowForPathWithMode (style, g, path, underShape);
                 });
}
} // namespace

TEST (StackBlur, DivisorsAreThePublishedTables)
{
    struct Case
    {
        int radius;
        uint32 multiplier;
        int shift;
    };
    // For radius 6, 335 / 2^14 is about 0.02045, close to 1 / 49, which is 1 / (6 + 1)^2.
    const Case cases[] = { { 0, 512, 9 },    { 1, 512, 11 },   { 2, 456, 12 },  { 6, 335, 14 },
                           { 13, 335, 16 },  { 22, 496, 18 },  { 31, 512, 19 }, { 182, 501, 24 },
                           { 185, 485, 24 }, { 253, 261, 24 }, { 254, 259, 24 } };

    for (const auto& c : cases)
    {
        const auto d = qv::stackBlurDivisor (c.radius);
        EXPECT_EQ (d.multiplier, c.multiplier) << c.radius;
        EXPECT_EQ (d.shift, c.shift) << c.radius;
    }
}

TEST (StackBlur, BitExactAgainstTheSlowBlurForAnyRadius)
{
    Random random (1234);
    // The 1 x 1 and 3 x 300 sizes make the radius longer than a line, so clamping at both ends is
    // exercised.
    const Point<int> sizes[] = { { 1, 1 }, { 7, 3 }, { 40, 25 }, { 3, 300 } };

    for (const auto size : sizes)
    {
        const auto source = randomMask (size.x, size.y, random);
        for (int radius : { 0, 1, 2, 3, 17, 254, 300 })
        {
            auto fast = source.createCopy();
            qv::applyStackBlur (fast, radius);
            EXPECT_EQ (countDifferences (fast, slowStackBlur (source, radius)), 0)
                << size.x << "x" << size.y << " radius " << radius;
        }
    }
}

TEST (StackBlur, SmallRadiiBlurWithTwo)
{
    Random random (99);
    const auto source = randomMask (30, 20, random);
    auto blurredWith = [&source] (int radius)
    {
        auto copy = source.createCopy();
        qv::applyStackBlur (copy, radius);
        return copy;
    };

    // Radii 0 and 1 give the same result as 2, while 3 gives a different one.
    EXPECT_EQ (countDifferences (blurredWith (0), blurredWith (2)), 0);
    EXPECT_EQ (countDifferences (blurredWith (1), blurredWith (2)), 0);
    EXPECT_GT (countDifferences (blurredWith (3), blurredWith (2)), 0);
}

TEST (Shadows, AnAreaOfTwoPixelsDrawsNothing)
{
    // Radius -1 leaves a margin of 0, so the area is the path's own box.
    const qv::ShadowStyle style { Colours::black, { 0, 0 }, -1, 0 };
    for (int width : { 2, 3 })
    {
        Path bar;
        bar.addRectangle (10.0f, 10.0f, (float) width, 40.0f);
        const auto image = shadowOf (bar, style, false);
        // Width 2 leaves no ink at all, while width 3 draws something.
        EXPECT_EQ (inkBounds (image).isEmpty(), width == 2) << width;
    }
}

TEST (Shadows, RadiusZeroIsHardAndOneBlursLikeTwo)
{
    const qv::ShadowStyle hard { Colours::black, { 5, 5 }, 0, 0 };
    const auto image = shadowOf (square(), hard, false);
    // Radius 0 leaves the square unblurred, shifted by the 5 px offset: 40 * 40 = 1600 black
    // pixels.
    EXPECT_EQ (inkBounds (image), Rectangle<int> (35, 35, 40, 40));
    EXPECT_EQ (countColour (image, { 35, 35, 40, 40 }, Colours::black), 1600);

    auto blurred = [] (int radius) {
        return shadowOf (square(), { Colours::black, { 5, 5 }, radius, 0 }, false);
    };
    EXPECT_EQ (countDifferences (blurred (1), blurred (2)), 0);
    // Radius 1 matches radius 2 and spreads beyond 40 px, so it is not the hard case.
    EXPECT_GT (inkBounds (blurred (1)).getWidth(), 40);
}

TEST (Shadows, InnerSpreadWidensFromTwoOuterFromOne)
{
    auto inner = [] (int spread) {
        return shadowOf (square(), { Colours::black, { 4, 4 }, 3, spread }, true);
    };
    auto outer = [] (int spread) {
        return shadowOf (square(), { Colours::black, { 4, 4 }, 3, spread }, false);
    };

    // For the inner shadow a spread of 1 looks like 0 and only 2 changes the result. For the outer
    // shadow 1 already changes it.
    EXPECT_EQ (countDifferences (inner (1), inner (0)), 0);
    EXPECT_GT (countDifferences (inner (2), inner (0)), 0);
    EXPECT_GT (countDifferences (outer (1), outer (0)), 0);
    // The ink of the inner shadow lies wholly inside the square.
    EXPECT_EQ (inkBounds (inner (0)).getIntersection ({ 30, 30, 40, 40 }), inkBounds (inner (0)))
        << "clipped to the path";
}

TEST (Shadows, OuterWithoutTheFlagLeavesTheInsideUntouched)
{
    const qv::ShadowStyle style { Colours::black, { 3, 3 }, 8, 2 };
    const auto outside = shadowOf (square(), style, false, false);
    const auto under = shadowOf (square(), style, false, true);

    // Without the flag no pixel inside the square gets ink. With it, more than 1000 of its 1600
    // pixels do.
    EXPECT_EQ (countPixels (outside, { 30, 30, 40, 40 }, [] (Colour c) { return c.getAlpha() > 0; }), 0);
    EXPECT_GT (countPixels (under, { 30, 30, 40, 40 }, [] (Colour c) { return c.getAlpha() > 0; }), 1000);
    // The strip right of x 75 lies outside the square, so both modes must draw it the same.
    EXPECT_EQ (countDifferences (outside.getClippedImage ({ 75, 0, 25, 100 }),
                                 under.getClippedImage ({ 75, 0, 25, 100 })),
               0)
        << "the same shadow outside the shape";
}

TEST (Shadows, SheetMatchesGolden)
{
    Path rounded;
    rounded.addRoundedRectangle (20.0f, 20.0f, 80.0f, 50.0f, 10.0f);

    const auto sheet = draw (
        480,
        100,
        [&rounded] (Graphics& g)
        {
            // Each panel is drawn 120 px further right: a grey rounded rectangle, then its shadow
            // on top.
            auto panel = [&g, &rounded] (int x, std::function<void()> shadow)
            {
                Graphics::ScopedSaveState s (g);
                g.setOrigin (x, 0);
                g.setColour (Colour (0xff6a6a6a));
                g.fillPath (rounded);
                shadow();
            };
            panel (0, [&] { qv::drawShadowForPath ({ Colours::black, { 0, 4 }, 6, 0 }, g, rounded); });
            panel (120,
                   [&] {
                       qv::drawShadowForPathWithMode ({ Colour (0xff0b0909), { 0, 0 }, 12, 0 },
                                                      g,
                                                      rounded,
                                                      false);
                   });
            panel (240,
                   [&] {
                       qv::drawShadowForPathWithMode ({ Colours::black, { 6, 6 }, 0, 0 }, g, rounded, false);
                   });
            panel (360,
                   [&] {
                       qv::drawShadowForPathWithMode ({ Colour (0xff42a2c8), { 0, 0 }, 10, 3 },
                                                      g,
                                                      rounded,
                                                      false);
                   });
        },
        Colour (0xffe6dac6));

    writeRender (sheet, "shadows");
    EXPECT_TRUE (matchesGolden (sheet, "shadows"));
}

TEST (TextToPath, AppendsUnlessClearedAndKeepsOneLine)
{
    // A 20 px embedded face, so the measured widths do not depend on installed fonts.
    const auto font = Font (qv::EmbeddedFaces::createTypeface ("Lato", "Regular")).withHeight (20.0f);
    Path path;
    path.addRectangle (0.0f, 0.0f, 2.0f, 2.0f);

    qv::addTextToPath (path, font, "-12.5", Justification::centred, false, 50.0f, 0.0f, 100.0f, 30.0f, 0.7f);
    // With clear set to false, the text is added after the existing 2 x 2 rectangle, which keeps
    // the left edge at 0.
    EXPECT_EQ (path.getBounds().getX(), 0.0f) << "the rectangle stays";
    EXPECT_GT (path.getBounds().getRight(), 60.0f);

    qv::addTextToPath (path, font, "-12.5", Justification::centred, true, 50.0f, 0.0f, 100.0f, 30.0f, 0.7f);
    // With clear set to true, the rectangle is gone and the text alone starts right of 50.
    EXPECT_GT (path.getBounds().getX(), 50.0f) << "cleared first";

    qv::addTextToPath (path,
                       font,
                       "a text far too long for one line of this narrow box",
                       Justification::centred,
                       true,
                       0.0f,
                       0.0f,
                       60.0f,
                       100.0f,
                       0.7f);
    // Text far wider than the 60 px box still stays under 25 px tall, so it is not wrapped onto a
    // second line.
    EXPECT_LT (path.getBounds().getHeight(), 25.0f) << "still one line";
}
