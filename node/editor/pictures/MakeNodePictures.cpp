// Draws the node editor's background and its two marks, the files embedded from this folder:
//   cmake --build <build> --target qv_make_node_pictures && <build>/node/editor/pictures/qv_make_node_pictures <folder>
// The pictures are ours; the seed is fixed, so a run gives the same files.

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

using namespace juce;

namespace
{
// A 1536 by 1024 opaque image, filled with a vertical gradient from the top edge to the bottom
// edge.
Image background()
{
    Image image (Image::RGB, 1536, 1024, true);
    Graphics g (image);
    g.setGradientFill ({ Colour (0xff2e2a26), 0.0f, 0.0f, Colour (0xff131110), 0.0f, 1024.0f, false });
    g.fillAll();

    // brushed grain: thin horizontal strokes of slightly lighter or darker tone
    Random random (19);
    // Each stroke is 1 pixel tall and 40 to 299 pixels long, with alpha between 0.018 and 0.038,
    // so single strokes stay faint and only their overlap shows.
    for (int i = 0; i < 6000; ++i)
    {
        const auto y = (float) random.nextInt (1024);
        const auto x = (float) random.nextInt (1536);
        const auto length = 40.0f + (float) random.nextInt (260);
        const auto light = random.nextBool();
        g.setColour (
            (light ? Colours::white : Colours::black).withAlpha (0.018f + 0.02f * random.nextFloat()));
        g.fillRect (x, y, length, 1.0f);
    }

    // Radial gradient centred at (768, 480), clear there and darkest at the radius that reaches
    // the corner (0, 0), about 906 pixels away.
    ColourGradient
        vignette (Colours::transparentBlack, 768.0f, 480.0f, Colour (0x90000000), 0.0f, 0.0f, true);
    g.setGradientFill (vignette);
    g.fillAll();

    // a faint frame inset along the edges
    g.setColour (Colour (0x22f9f4eb));
    // The 1464 by 952 rectangle starts at 36 and ends at 1500 and 988, so it is inset by 36 pixels
    // on all four sides.
    g.drawRoundedRectangle (36.0f, 36.0f, 1464.0f, 952.0f, 28.0f, 3.0f);
    return image;
}

Image wordMark (const Typeface::Ptr& face)
{
    Image image (Image::ARGB, 1068, 224, true);
    Graphics g (image);
    g.setColour (Colours::white);
    g.setFont (Font (face).withHeight (180.0f).withExtraKerningFactor (0.04f));
    // One line, which may be squeezed to half its width before it is made smaller to fit the 1068
    // by 224 image.
    g.drawFittedText ("DIALRACK", 0, 0, 1068, 224, Justification::centredLeft, 1, 0.5f);
    return image;
}

Image emblem()
{
    Image image (Image::ARGB, 197, 224, true);
    Graphics g (image);
    g.setColour (Colours::white);

    Path ring;
    // Angles run clockwise from twelve o'clock, so an arc from -2.3 to 2.3 radians leaves its gap
    // at the bottom, below the needle's hub.
    ring.addCentredArc (98.5f, 124.0f, 82.0f, 82.0f, 0.0f, -2.3f, 2.3f, true);
    g.strokePath (ring, PathStrokeType (16.0f, PathStrokeType::curved, PathStrokeType::rounded));

    Path needle;
    needle.addTriangle (92.0f, 130.0f, 105.0f, 130.0f, 132.0f, 46.0f);
    g.fillPath (needle);
    g.fillEllipse (84.0f, 110.0f, 29.0f, 29.0f);
    return image;
}

// FileOutputStream appends to an existing file, so any old file is deleted first.
bool write (const Image& image, ImageFileFormat& format, const File& file)
{
    file.deleteFile();
    FileOutputStream out (file);
    return out.openedOk() && format.writeImageToStream (image, out);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: qv_make_node_pictures <output folder> <bold font file>\n";
        return 2;
    }

    // Needed before Graphics and the typeface can be used; usage errors exit with 2 before this,
    // while an unreadable font file or a failed write exits with 1.
    ScopedJuceInitialiser_GUI juce;
    const File folder { String (argv[1]) };
    MemoryBlock fontData;
    if (! File { String (argv[2]) }.loadFileAsData (fontData))
        return 1;

    const auto face = Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    JPEGImageFormat jpeg;
    jpeg.setQuality (0.86f);
    PNGImageFormat png;

    // The writes are chained with &&, so the first failure skips the remaining files.
    const bool ok = write (background(), jpeg, folder.getChildFile ("NodeBackground.jpg"))
                    && write (wordMark (face), png, folder.getChildFile ("NodeMarkWord.png"))
                    && write (emblem(), png, folder.getChildFile ("NodeMarkEmblem.png"));
    return ok ? 0 : 1;
}
