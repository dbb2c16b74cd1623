/*
 * Draws the node's main view in design units: a background composed once from three embedded
 * pictures and kept in the image cache, a dot and a swatch in the node colour, the editable name,
 * and hex and RGB texts. It mirrors the label and colour parameters both ways. Typing a name or
 * choosing in the picker writes the parameters, and parameter changes made elsewhere update the
 * view without writing back. The colour picker opens in its own window, one at a time. Its size
 * comes from the stored editor scale, and it is centred on the bottom strip (anchor).
 */
#include "DrakNode_MainView.h"

#include "DrakNodeAudioProcessorEditor.h"
#include "NodePictures.h"
#include "node/params/DrakNodeParamIds.h"
#include "node/processor/DrakNodePluginInstance.h"

using namespace juce;

namespace
{
constexpr uint32 nameColour = 0xfffcf5e2;
constexpr uint32 detailColour = 0xffaea69c;
constexpr uint32 markTint = 0x66f9f4eb;
// The height of the bottom strip that the picker window is centred on.
constexpr int anchorHeight = 70;

void setUpLabel (Label& label, float fontHeight, Justification justification, uint32 textColour)
{
    // The editing colour matches the normal text colour, and the transparent background and
    // outline let the picture show through.
    label.setFont (Font (fontHeight));
    label.setJustificationType (justification);
    label.setColour (Label::textColourId, Colour (textColour));
    label.setColour (Label::textWhenEditingColourId, Colour (textColour));
    label.setColour (Label::backgroundColourId, Colours::transparentBlack);
    label.setColour (Label::outlineColourId, Colours::transparentBlack);
}

// Data that cannot be decoded gives an invalid Image, which composeBackground checks for.
Image loadEmbedded (const void* data, int size) { return ImageFileFormat::loadFrom (data, (size_t) size); }

/** Two-by-two blocks of warm grey, each a fresh draw of the system random generator. */
Image makeNoise (int width, int height)
{
    Image noise (Image::ARGB, width, height, true);
    auto& random = Random::getSystemRandom();
    for (int y = 0; y < height; y += 2)
        for (int x = 0; x < width; x += 2)
        {
            // nextInt (n) returns 0 to n - 1, so red spans 0x9c to 0xbc, green 0x8f to 0xb7 and
            // blue 0x88 to 0xae.
            const auto red = (uint8) (0x9c + random.nextInt (33));
            const auto green = (uint8) (0x8f + random.nextInt (41));
            const auto blue = (uint8) (0x88 + random.nextInt (39));
            const Colour c (red, green, blue);
            noise.setPixelAt (x, y, c);
            noise.setPixelAt (x + 1, y, c);
            noise.setPixelAt (x, y + 1, c);
            noise.setPixelAt (x + 1, y + 1, c);
        }
    return noise;
}

/** The mark's shape, tinted and grained: the mark's alpha clips everything drawn. */
Image tintedMark (const Image& mark, const Image& noise)
{
    Image tinted (Image::ARGB, mark.getWidth(), mark.getHeight(), true);
    Graphics g (tinted);
    // The clip is set before both fills, so the tint and the noise land only where the mark is
    // opaque.
    g.reduceClipRegion (mark, {});
    g.fillAll (Colour (markTint));
    // The noise is laid over the tint at 30 percent opacity.
    g.setOpacity (0.3f);
    g.drawImageAt (noise, 0, 0);
    return tinted;
}

Image composeBackground()
{
    auto base = loadEmbedded (NodePictures::NodeBackground_jpg, NodePictures::NodeBackground_jpgSize);
    const auto markA = loadEmbedded (NodePictures::NodeMarkWord_png, NodePictures::NodeMarkWord_pngSize);
    const auto markB = loadEmbedded (NodePictures::NodeMarkEmblem_png, NodePictures::NodeMarkEmblem_pngSize);
    // If any picture fails to load, an empty image is returned. paint then skips the background,
    // and getBackground does not cache it.
    if (! base.isValid() || ! markA.isValid() || ! markB.isValid())
        return {};

    // One noise image grains both marks.
    const auto noise = makeNoise (markA.getWidth(), markA.getHeight());
    const auto tintedA = tintedMark (markA, noise);
    const auto tintedB = tintedMark (markB, noise);

    Graphics g (base);
    // The rectangles are in the background picture's own pixels, and each mark is stretched to
    // fill its rectangle.
    g.drawImage (tintedA, Rectangle<float> (192.0f, 130.0f, 390.0f, 80.0f), RectanglePlacement::stretchToFit);
    g.drawImage (tintedB, Rectangle<float> (735.0f, 756.0f, 50.0f, 57.0f), RectanglePlacement::stretchToFit);
    return base;
}
} // namespace

DrakNode_MainView::DrakNode_MainView (DrakNodePluginInstance& processorToUse,
                                      DrakNodeParamsManager& paramsToUse)
    : processor (processorToUse), params (paramsToUse), nodeLink (processorToUse.getShmWriter())
{
    // The strip ignores clicks, so whatever lies under it stays clickable. It only serves as a
    // position for the picker.
    anchor.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (anchor);
    anchor.toBack();
    // The dot is in design units, so the editor's transform scales it with everything else.
    dot.addEllipse (361.0f, 202.8f, 6.0f, 6.0f);

    hexLabel.setText (hexText (colour), dontSendNotification);
    rgbLabel.setText (rgbText (colour), dontSendNotification);

    setUpLabel (nameLabel, 33.6f, Justification::centredLeft, nameColour);
    setUpLabel (hexLabel, 10.24f, Justification::centred, detailColour);
    setUpLabel (rgbLabel, 10.24f, Justification::centredLeft, detailColour);
    // The name is edited on double-click, and losing focus discards the edit.
    nameLabel.setEditable (false, true, true);
    hexLabel.setEditable (false, false, false);
    rgbLabel.setEditable (false, false, false);
    nameLabel.addListener (this);

    for (Component* c : std::initializer_list<Component*> { &nameLabel, &hexLabel, &rgbLabel, &swatch })
        addAndMakeVisible (c);

    // A click on the swatch opens the picker on the colour currently shown.
    swatch.onMouseDownFunc = [this] { openColourPicker (Colour (colour)); };

    labelListener = params.addNonAutomatableParamListener (this, DrakNodeParamId::instanceLabel);
    colourListener = params.addNonAutomatableParamListener (this, DrakNodeParamId::instanceColour);
}

DrakNode_MainView::~DrakNode_MainView()
{
    // The picker's listeners are removed first, so it cannot call back into this view while it is
    // torn down.
    if (pickerWindow != nullptr)
    {
        if (auto* picker = pickerWindow->getPicker())
            picker->removeAllListeners();
        pickerWindow.reset();
    }

    labelListener.reset();
    colourListener.reset();
    nameLabel.removeListener (this);
}

String DrakNode_MainView::hexText (uint32 c)
{
    // Masking drops the alpha, and the padding keeps six digits: 0xFF0000FF becomes "# 0000FF".
    return "# " + String::toHexString ((int) (c & 0xffffff)).toUpperCase().paddedLeft ('0', 6);
}

String DrakNode_MainView::rgbText (uint32 c)
{
    const Colour colour (c);
    return "RGB (" + String (colour.getRed()) + ", " + String (colour.getGreen()) + ", "
           + String (colour.getBlue()) + ")";
}

Image DrakNode_MainView::getBackground()
{
    // The cache lets one composition serve every view. If the cache has released the image, the
    // background is composed again.
    auto image = ImageCache::getFromHashCode (backgroundHash);
    if (image.isValid())
        return image;

    image = composeBackground();
    // A failed composition is not cached, so the next resized tries again.
    if (image.isValid())
        ImageCache::addImageToCache (image, backgroundHash);
    return image;
}

void DrakNode_MainView::paint (Graphics& g)
{
    // Each axis is scaled on its own, so the picture always fills the whole view.
    if (background.getWidth() > 0 && background.getHeight() > 0)
        g.drawImageTransformed (
            background,
            AffineTransform::scale ((float) getWidth() / (float) background.getWidth(),
                                    (float) getHeight() / (float) background.getHeight()));

    g.setColour (Colour (colour));
    g.fillPath (dot);
}

void DrakNode_MainView::resized()
{
    nameLabel.setBounds (58, 124, 226, 84);
    swatch.setBounds (300, 124, 150, 68);
    hexLabel.setBounds (300, 198, 52, 16);
    rgbLabel.setBounds (366, 198, 100, 16);
    anchor.setBounds (0, getHeight() - anchorHeight, getWidth(), anchorHeight);
    // This is called on every resize, and the cache keeps the repeated calls cheap.
    background = getBackground();
}

void DrakNode_MainView::showColour (uint32 newColour)
{
    // Only the view changes here. The callers decide whether the parameter is written.
    colour = newColour;
    swatch.setColour (Colour (colour));
    hexLabel.setText (hexText (colour), dontSendNotification);
    rgbLabel.setText (rgbText (colour), dontSendNotification);
    repaint();
}

void DrakNode_MainView::labelTextChanged (Label* label)
{
    if (label != &nameLabel)
        return;

    const auto typed = nameLabel.getText();
    // Reading the final label right after this write relies on the writer's listener having run
    // inside setNonAutomatableValue.
    params.setNonAutomatableValue (this, DrakNodeParamId::instanceLabel, typed);

    // The link may have numbered or cut it.
    const auto published = nodeLink.getFinalLabel();
    // For example, clearing the name shows the track name or "DNode" that the writer chose.
    if (published != typed)
        nameLabel.setText (published, dontSendNotification);
}

void DrakNode_MainView::changeListenerCallback (ChangeBroadcaster* source)
{
    auto* picker = dynamic_cast<DrakColourPicker*> (source);
    if (picker == nullptr)
        return;

    // The alpha is forced opaque, as the writer does, and a choice equal to the shown colour
    // writes nothing.
    const auto chosen = picker->getCurrentColour().getARGB() | 0xff000000u;
    if (chosen == colour)
        return;

    showColour (chosen);
    // The parameter holds the colour as an int, and the writer restores the opaque alpha when it
    // reads it back.
    params.setNonAutomatableValue (this, DrakNodeParamId::instanceColour, (int) chosen);
}

void DrakNode_MainView::nonAutomatableParamValueChanged (int index, const var& value)
{
    if (index == DrakNodeParamId::instanceColour)
        showColour ((uint32) (int) value | 0xff000000u);
    else if (index == DrakNodeParamId::instanceLabel)
        nameLabel.setText (value.toString(), dontSendNotification);
}

void DrakNode_MainView::openColourPicker (Colour c)
{
    // While a window is open, further swatch clicks do nothing.
    if (pickerWindow != nullptr)
        return;

    pickerWindow = std::make_unique<DrakColourPickerWindow> (processor);
    if (auto* picker = pickerWindow->getPicker())
    {
        // Earlier listeners are cleared, so after this only this view hears the picker's changes.
        picker->removeAllListeners();
        picker->setCurrentColour (c, false);
        picker->addChangeListener (this);
        swatch.active = true;
        swatch.repaint();
        picker->attachSwatch (&swatch);
    }

    // The scale the editor opens at: a stored value it would not use gives no window size either.
    const auto s = (double) DrakNodeAudioProcessorEditor::usableScale (
        params.getNonAutomatableValue (DrakNodeParamId::editorSize));
    // At scale 1 the window is 150 x 769 (150 x 5.125 = 768.75, rounded), and at scale 1.5 it is
    // 225 x 1153.
    const int height = roundToInt (150.0 * s);
    const int width = roundToInt (height * 5.125);
    // The window is centred on the bottom strip in screen terms, so it follows wherever the editor
    // sits.
    pickerWindow->centreAroundComponent (&anchor, width, height);
    pickerWindow->setVisible (true);
    pickerWindow->setAlwaysOnTop (true);

    // The window calls this last in its close routine; nothing of it is touched afterwards.
    pickerWindow->onCloseWindowFunc = [this] { pickerWindow.reset(); };
}
