#include "DragAndDropSource_Meter.h"

#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginEditor.h"

#include <cmath>

DragAndDropSource_Meter::DragAndDropSource_Meter (Drak_PluginEditor& owner,
                                                  juce::uint16 meterTypes,
                                                  int screenType,
                                                  const juce::String& text)
    : mMeterTypes (meterTypes), mScreenType (screenType), editor (owner), params (&owner.getParamsManager())
{
    nameLabel.setText (text.isEmpty() ? juce::String ("---") : text, juce::dontSendNotification);
    nameLabel.setEditable (false);
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffee));
    nameLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (nameLabel);
    nameLabel.setInterceptsMouseClicks (false, false);

    setRepaintsOnMouseActivity (true);
}

juce::var DragAndDropSource_Meter::createDragDescription() const
{
    return DragDropEntry_Meter { mScreenType, mMeterTypes }.toVar();
}

void DragAndDropSource_Meter::paint (juce::Graphics& g)
{
    g.setGradientFill (background);
    g.fillAll();

    if (pictureArea.getHeight() >= 10 && picture.isValid())
        g.drawImage (picture, pictureArea.toFloat());
}

void DragAndDropSource_Meter::resized()
{
    nameLabel.setBounds (getLocalBounds());
    background = juce::ColourGradient (juce::Colour (0xff3d3a39),
                                       0.0f,
                                       (float) getHeight(),
                                       juce::Colour (0xff292423),
                                       (float) getWidth(),
                                       0.0f,
                                       true);
}

void DragAndDropSource_Meter::setHover (bool isOver)
{
    setMouseCursor (isOver ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    if (hover != isOver)
    {
        hover = isOver;
        repaint();
    }
}

void DragAndDropSource_Meter::trackPointer (const juce::MouseEvent& e)
{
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
    const juce::Point<int> offset (1 - e.x, 1 - e.y);

    container->startDragging (createDragDescription(),
                              this,
                              juce::ScaledImage (image, 1.0),
                              true,
                              &offset,
                              nullptr);

    hover = false;
    repaint();
}
