/*
 * Provides the palette tiles that start a drag of a screen type. resized picks a picture size from
 * the tile height, fetches or builds the shared picture, decides whether the name fits and calls
 * arrange. Both resized and moved recompute the background gradient from the tile's place in its
 * parent. The mouse handlers keep the hover state and the cursor. mouseDown starts the drag with a
 * snapshot at the editor's scale and the description from createDragDescription.
 */
#include "DragAndDropSource_Meter.h"

#include "Drak_ScreenTypeTable.h"

#include "hub/gui/screens/Drak_EditorServices.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"

#include <cmath>

namespace
{
/** The picture's height and width for a tile height: 70 by 116 in a tile 86 high. */
int pictureHeightFor (int tileHeight) { return juce::roundToInt (tileHeight * 70.0 / 86.0); }
// Keeps the 116 by 70 shape: a height of 70 gives 116, and 35 gives 58.
int pictureWidthFor (int pictureHeight) { return juce::roundToInt (116.0 * pictureHeight / 70.0); }

juce::Font tileFont() { return juce::Font (12.0f); }
} // namespace

DragAndDropSource_Meter::DragAndDropSource_Meter (Drak_EditorServices& owner,
                                                  juce::uint16 meterTypes,
                                                  int screenType,
                                                  const juce::String& text)
    : mMeterTypes (meterTypes), mScreenType (screenType), editor (owner), params (&owner.getParamsManager())
{
    // An empty name shows as three dashes, so the label always has text to measure and show.
    nameLabel.setText (text.isEmpty() ? juce::String ("---") : text, juce::dontSendNotification);
    nameLabel.setEditable (false);
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffee));
    nameLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (nameLabel);
    // The label takes no clicks, so a press on the text still reaches the tile and starts a drag.
    nameLabel.setInterceptsMouseClicks (false, false);

    setRepaintsOnMouseActivity (true);
}

std::optional<juce::int64> DragAndDropSource_Meter::pictureKeyFor (int screenType) noexcept
{
    // Only a type whose table entry has a tile picture has a key.
    if (const auto& p = Drak_ScreenTypeTable::of (screenType).tile)
        return p->cacheKey;
    return std::nullopt;
}

juce::Image DragAndDropSource_Meter::pictureFor (int screenType, int width, int height)
{
    const auto& source = Drak_ScreenTypeTable::of (screenType).tile;
    if (! source)
        return {};

    // The cache is checked by key before any size is looked at, so the first tile laid out fixes
    // the picture's size for every later caller.
    auto cached = juce::ImageCache::getFromHashCode (source->cacheKey);
    if (cached.isValid())
        return cached;

    const auto decoded = juce::ImageFileFormat::loadFrom (source->png, (size_t) source->pngSize);
    // If decoding fails or a size is not positive, the result is an invalid image and nothing is
    // cached, so a later call with a usable size tries again.
    if (! decoded.isValid() || width <= 0 || height <= 0)
        return {};

    // twice the laid-out size, so the picture stays sharp when the editor is scaled up
    juce::Image picture (juce::Image::ARGB, 2 * width, 2 * height, true);
    {
        juce::Graphics g (picture);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (decoded, picture.getBounds().toFloat());
    }

    // Stored under the table's key, so pictureKeyFor and the lookup above find this same picture.
    juce::ImageCache::addImageToCache (picture, source->cacheKey);
    return picture;
}

juce::var DragAndDropSource_Meter::createDragDescription() const
{
    return DragDropEntry_Meter { mScreenType, mMeterTypes }.toVar();
}

void DragAndDropSource_Meter::paint (juce::Graphics& g)
{
    g.setGradientFill (background);
    g.fillAll();

    // A picture area under 10 px high draws no picture.
    if (pictureArea.getHeight() >= 10 && picture.isValid())
        g.drawImage (picture, pictureArea.toFloat());
}

void DragAndDropSource_Meter::resized()
{
    const auto w = getWidth(), h = getHeight();
    // Example: a tile 86 high gets a picture 70 high and 116 wide; a tile 43 high gets one 35 by
    // 58.
    const auto l = pictureHeightFor (h);
    const auto m = pictureWidthFor (l);

    // Fetched once per tile, on the first resize taller than 10 px. Later resizes keep the image
    // and change only where it is drawn.
    if (h > 10 && picture.isNull())
        picture = pictureFor (mScreenType, m, l);

    // half the text's width against the room the picture and its margins leave
    const auto font = tileFont();
    const auto textWidth = (int) std::ceil (font.getStringWidthFloat (nameLabel.getText()));
    // Half the text width must be less than the width left after both margins and the picture.
    // Example: a tile 300 by 86 has l 70, margins of 8, m 116 and room 168, so text up to 335 px
    // wide fits.
    textFits = textWidth / 2 < w - 2 * juce::roundToInt ((h - l) / 2.0) - m;
    nameLabel.setFont (font);

    arrange (textFits);
    updateBackground();
    repaint();
}

void DragAndDropSource_Meter::moved()
{
    updateBackground();
    repaint();
}

void DragAndDropSource_Meter::arrange (bool showText)
{
    const auto w = getWidth(), h = getHeight();
    const auto l = pictureHeightFor (h);
    const auto m = pictureWidthFor (l);
    const auto f = juce::roundToInt ((h - l) / 2.0);

    if (! showText)
    {
        removeChildComponent (&nameLabel);
        nameLabel.setVisible (false);
        // The picture is centred. Integer halves put any odd extra pixel on the right or bottom.
        pictureArea = { w / 2 - m / 2, h / 2 - l / 2, m, l };
        return;
    }

    addAndMakeVisible (nameLabel);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    // The label starts at the left margin, is half the tile's height tall and is centred
    // vertically. Its right edge meets the picture's left edge, and the picture sits one margin in
    // from the right and from the top.
    nameLabel.setBounds (f, juce::roundToInt (h / 4.0), w - (m + 2 * f), juce::roundToInt (h / 2.0));
    pictureArea = { juce::roundToInt (w - (m + f)), f, m, l };
}

void DragAndDropSource_Meter::updateBackground()
{
    // one gradient across the whole palette, each tile showing its part of it
    const auto* parent = getParentComponent();
    // Without a parent, the gradient spans the tile's own size.
    const auto parentWidth = (float) (parent != nullptr ? parent->getWidth() : getWidth());
    const auto parentHeight = (float) (parent != nullptr ? parent->getHeight() : getHeight());
    const auto x = (float) getX(), y = (float) getY();

    // A radial gradient centred on the parent's bottom-left corner and reaching its top-right
    // corner, both shifted into this tile's coordinates. Neighbouring tiles therefore show
    // adjacent parts of the same gradient.
    background = juce::ColourGradient (juce::Colour (0xff3d3a39),
                                       -x,
                                       parentHeight - y,
                                       juce::Colour (0xff292423),
                                       parentWidth - x,
                                       -y,
                                       true);
}

void DragAndDropSource_Meter::setHover (bool isOver)
{
    // The cursor is set on every call, but the tile repaints only when the hover state changes.
    setMouseCursor (isOver ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    if (hover != isOver)
    {
        hover = isOver;
        repaint();
    }
}

void DragAndDropSource_Meter::trackPointer (const juce::MouseEvent& e)
{
    // The event is converted to this tile's coordinates and tested against its bounds, so a
    // mouseUp outside the tile ends the hover.
    setHover (getLocalBounds().contains (e.getEventRelativeTo (this).getPosition()));
}

void DragAndDropSource_Meter::mouseEnter (const juce::MouseEvent& e) { trackPointer (e); }
void DragAndDropSource_Meter::mouseMove (const juce::MouseEvent& e) { trackPointer (e); }
void DragAndDropSource_Meter::mouseUp (const juce::MouseEvent& e) { trackPointer (e); }
void DragAndDropSource_Meter::mouseExit (const juce::MouseEvent&) { setHover (false); }

void DragAndDropSource_Meter::mouseDown (const juce::MouseEvent& e)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr)
        return;

    // the picture follows the window's scale; a stored scale that is no usable number draws at 1
    auto scale = (double) params->getNonAutomatableValue (Drak_ParamId::editorSize);
    if (! std::isfinite (scale) || scale <= 0.0)
        scale = 1.0;

    const auto image = createComponentSnapshot (getLocalBounds(), false, (float) scale);
    // Puts the image's top-left corner one pixel right of and below the tile's own, so the picture
    // starts laid over the tile.
    const juce::Point<int> offset (1 - e.x, 1 - e.y);

    // true lets the drag continue into other JUCE windows.
    container->startDragging (createDragDescription(),
                              this,
                              juce::ScaledImage (image, 1.0),
                              true,
                              &offset,
                              nullptr);

    // Once the drag has started, the tile is redrawn without its hover look.
    hover = false;
    repaint();
}
