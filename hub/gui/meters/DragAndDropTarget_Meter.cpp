#include "DragAndDropTarget_Meter.h"

#include "hub/node_link/Drak_NodesManager.h"
#include "hub/node_link/MeterTypeMasks.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/MeterTypeBits.h"
#include "shared_names/ScreenType.h"

#include <cmath>

namespace
{
namespace MeterType = juce::qv::MeterType;
namespace ParamId = Drak_ParamId;

// channel type at offset 12 of a dragged entry that names both channels of a node
constexpr juce::int32 stereoChannelPair = 1;

enum class SlotFamily
{
    none,
    kMeterOrLedBar,
    levels,
    loudnessA,
    spectrumOrCorrelation,
    vu,
    other
};

SlotFamily familyOf (int slotParamId) noexcept
{
    if (slotParamId < 0)
        return SlotFamily::none;
    if (ParamId::screenOf (ParamId::kMeterSlot, slotParamId) >= 0
        || ParamId::screenOf (ParamId::ledBarSlot, slotParamId) >= 0)
        return SlotFamily::kMeterOrLedBar;
    if (ParamId::levelsSlots.left.contains (slotParamId) || ParamId::levelsSlots.right.contains (slotParamId))
        return SlotFamily::levels;
    if (ParamId::screenOf (ParamId::lufsSlotA, slotParamId) >= 0)
        return SlotFamily::loudnessA;
    if (slotParamId >= ParamId::spectrumSlot.left && slotParamId <= ParamId::correlation3Slot.right)
        return SlotFamily::spectrumOrCorrelation;
    if (ParamId::quadVuSlots.left.contains (slotParamId) || ParamId::quadVuSlots.right.contains (slotParamId))
        return SlotFamily::vu;
    return SlotFamily::other;
}

juce::NodeEntry unboundEntry()
{
    juce::NodeEntry entry;
    entry.setLabel (DragAndDropTarget_Meter::placeholderText);
    return entry;
}
} // namespace

//==============================================================================
DragAndDropTarget_Meter::DragAndDropTarget_Meter (Drak_PluginInstance& processorToUse,
                                                  int slotParam,
                                                  int nameParam,
                                                  int stereoParam,
                                                  int colourParam)
    : params (processorToUse.getDrakParamsManager())
    , registry (processorToUse.getNodesManager())
    , processor (processorToUse)
    , slotParamId (slotParam)
    , nameParamId (nameParam)
    , stereoParamId (stereoParam)
    , colourParamId (colourParam < 0 ? -1 : colourParam)
    , meterTypeMask (juce::qv::node_link::meterTypeMaskOf (slotParam))
    , removeButton (std::make_unique<RemoveButton>())
    , descLabel (std::make_unique<DescLabel>())
{
    setRepaintsOnMouseActivity (true);
    descLabel->setCornerRadius (5.0f);

    // both remembered values are forced to the opposite first, so both calls take effect
    labelEditable = true;
    buttonEnabled = true;
    setLabelEditable (false);
    setRemoveButtonEnabled (false);

    if (slotParamId < 0)
        return;

    removeButton->onClick = [this] { removeBinding(); };
    descLabel->onTextChange = [this] { renameFromLabel(); };
    descLabel->setJustificationType (juce::Justification::centredLeft);
    descLabel->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    descLabel->setColour (juce::Label::backgroundColourId, juce::Colour (0x22000000));
    descLabel->setColour (juce::Label::outlineColourId, juce::Colour (0xff000000));
    descLabel->setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xff000000));
    descLabel->setOutlineThickness (1.0f);

    // the button becomes a child while a node is bound (setConnectedState)
    addAndMakeVisible (*descLabel);
    descLabel->setAlwaysOnTop (true);
    removeButton->setAlwaysOnTop (true);
    descLabel->addMouseListener (this, true);
    removeButton->addMouseListener (this, true);

    size_t n = 0;
    for (const auto id : { slotParamId, nameParamId, stereoParamId, colourParamId })
        if (id >= 0)
            registrations[n++] = params.addNonAutomatableParamListener (this, id);

    applyLabelMode();
    applyRemoveButtonMode();
}

DragAndDropTarget_Meter::DragAndDropTarget_Meter (Drak_PluginInstance& processorToUse,
                                                  const juce::qv::MeterSlotHolder& holder)
    : DragAndDropTarget_Meter (processorToUse,
                               holder.slotParamId,
                               holder.nameParamId,
                               holder.stereoParamId,
                               holder.colourParamId)
{
    setLabelMode (holder.labelMode);
    setRemoveButtonMode (holder.removeButtonMode);
}

DragAndDropTarget_Meter::~DragAndDropTarget_Meter()
{
    for (auto& r : registrations)
        r.reset();

    descLabel->removeMouseListener (this);
    removeButton->removeMouseListener (this);
}

//==============================================================================
int DragAndDropTarget_Meter::screenOfSlot() const noexcept
{
    const auto* info = juce::qv::node_link::findMeterSlot (slotParamId);
    return info != nullptr && info->screen == juce::qv::node_link::Screen::right ? 1 : 0;
}

bool DragAndDropTarget_Meter::isCorrelationSlot() const noexcept
{
    return meterTypeMask == MeterType::correlation30 || meterTypeMask == MeterType::correlation10
           || meterTypeMask == MeterType::correlation3;
}

bool DragAndDropTarget_Meter::sideShowsSingleVu() const
{
    const auto type = (int) params.getNonAutomatableValue (ParamId::screenMeterType.of (screenOfSlot()));
    return type == juce::qv::toInt (juce::qv::ScreenType::singleVu);
}

juce::Colour DragAndDropTarget_Meter::textColourFor (juce::Colour c) noexcept
{
    const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    const auto brightness = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    return brightness >= 0.5f ? juce::Colour (0xff000000) : juce::Colour (0xffffffff);
}

//==============================================================================
// Visibility

void DragAndDropTarget_Meter::setLabelMode (int mode)
{
    labelMode = mode;
    applyLabelMode();
}

void DragAndDropTarget_Meter::setRemoveButtonMode (int mode)
{
    removeButtonMode = mode;
    applyRemoveButtonMode();
}

void DragAndDropTarget_Meter::applyLabelMode()
{
    if (slotParamId < 0)
        return;

    switch (labelMode)
    {
        case 0:
            descLabel->setVisible (bound && labelHover);
            break;
        case 1:
            descLabel->setVisible (bound);
            break;
        case 2:
            descLabel->setVisible (labelHover);
            break;
        case 3:
            descLabel->setVisible (true);
            break;
        default:
            break; // 4: left as it is
    }
}

void DragAndDropTarget_Meter::applyRemoveButtonMode()
{
    if (slotParamId < 0)
        return;

    switch (removeButtonMode)
    {
        case 0:
            removeButton->setVisible (bound && buttonHover);
            break;
        case 1:
            removeButton->setVisible (bound);
            break;
        case 2:
            removeButton->setVisible (buttonHover);
            break;
        case 3:
            removeButton->setVisible (true);
            break;
        default:
            removeButton->setVisible (bound && overLabel);
            break;
    }
}

void DragAndDropTarget_Meter::hideUnlessAlwaysShown()
{
    labelHover = buttonHover = false;
    applyLabelMode();
    applyRemoveButtonMode();
}

void DragAndDropTarget_Meter::setMouseOverState (bool isOver)
{
    labelHover = isOver;
    applyLabelMode();
}

void DragAndDropTarget_Meter::setConnectedState (bool isConnected)
{
    if (isConnected == connected)
        return;

    connected = isConnected;
    removeButton->setEnabled (isConnected);

    if (isConnected)
    {
        if (removeButton->getParentComponent() != this)
            addChildComponent (*removeButton);
    }
    else
    {
        removeChildComponent (removeButton.get());
    }

    // both come to the front again
    for (juce::Component* c : { static_cast<juce::Component*> (descLabel.get()),
                                static_cast<juce::Component*> (removeButton.get()) })
    {
        c->setAlwaysOnTop (false);
        c->setAlwaysOnTop (true);
    }

    if (isConnected)
    {
        const auto over = isMouseOver (true);
        setMouseOverState (over);
        buttonHover = over;
    }
    else
    {
        labelHover = false;
        applyLabelMode();
        buttonHover = false;
    }

    applyRemoveButtonMode();
    repaint();
}

void DragAndDropTarget_Meter::setLabelEditable (bool shouldBeEditable)
{
    if (shouldBeEditable == labelEditable)
        return;

    labelEditable = shouldBeEditable;
    descLabel->setEnabled (shouldBeEditable);

    if (shouldBeEditable)
    {
        descLabel->setEditable (false, true, true);
    }
    else
    {
        descLabel->setEditable (false, false, true);
        descLabel->setText (placeholderText, juce::dontSendNotification);
        fitDescriptionLabel();
    }
}

void DragAndDropTarget_Meter::setRemoveButtonEnabled (bool shouldBeEnabled)
{
    if (shouldBeEnabled == buttonEnabled)
        return;

    buttonEnabled = shouldBeEnabled;
    removeButton->setEnabled (shouldBeEnabled);
}

bool DragAndDropTarget_Meter::isOverOwnControl (juce::Point<int> point)
{
    for (const juce::Component* c : { static_cast<const juce::Component*> (removeButton.get()),
                                      static_cast<const juce::Component*> (descLabel.get()) })
        if (c->getParentComponent() == this && c->isVisible() && c->getBounds().contains (point))
            return true;

    return false;
}

juce::String DragAndDropTarget_Meter::getDisplayName (const juce::String& text) { return text; }

void DragAndDropTarget_Meter::parameterHook (int, const juce::var&) {}

//==============================================================================
// Pointer

void DragAndDropTarget_Meter::mouseEnter (const juce::MouseEvent& e)
{
    if (slotParamId < 0)
        return;

    hovered = true;
    overLabel = labelArea.contains (e.getEventRelativeTo (this).getPosition());
    labelHover = buttonHover = true;
    applyLabelMode();
    applyRemoveButtonMode();
}

void DragAndDropTarget_Meter::mouseMove (const juce::MouseEvent& e)
{
    overLabel = labelArea.contains (e.getEventRelativeTo (this).getPosition());
    buttonHover = true;
    applyRemoveButtonMode();
}

void DragAndDropTarget_Meter::mouseExit (const juce::MouseEvent& e)
{
    if (slotParamId < 0)
        return;

    // moving onto the label or the button is no exit
    if (getLocalBounds().contains (e.getEventRelativeTo (this).getPosition()))
        return;

    overLabel = hovered = false;
    hideUnlessAlwaysShown();
}

//==============================================================================
// Painting and layout

void DragAndDropTarget_Meter::paintOverChildren (juce::Graphics& g)
{
    if (slotParamId < 0)
        return;

    if (dragOver)
        g.fillAll (juce::Colour (highlightColour));

    if (hintText.isNotEmpty())
    {
        g.setColour (juce::Colour (0xffffffff));
        g.setFont (juce::Font (24.0f));
        g.drawFittedText (hintText, getLocalBounds(), juce::Justification::centred, 2);
    }
}

void DragAndDropTarget_Meter::resized()
{
    const auto family = familyOf (slotParamId);
    if (family == SlotFamily::none || getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto W = (float) getWidth(), H = (float) getHeight();
    auto& label = *descLabel;
    auto& button = *removeButton;
    const auto nearest = [] (float v) { return (int) std::floor (v + 0.5f); }; // halves round up
    const juce::Colour transparent (0x00000000), shade (0x88000000);

    switch (family)
    {
        case SlotFamily::kMeterOrLedBar:
        {
            label.setFont (juce::Font (26.0f));
            const auto y = nearest (H - (float) nearest (14.0f * H / 230.0f) - 33.0f);
            label.setTopLeftPosition (0, y);
            fitDescriptionLabel();
            const auto x = getWidth() - nearest (18.0f * H / 230.0f) - label.getWidth();
            label.setTopLeftPosition (x, y);
            button.setBounds (x - 33, y, 28, 28);
            label.setColour (juce::Label::outlineColourId, transparent);
            label.setColour (juce::Label::outlineWhenEditingColourId, transparent);
            break;
        }
        case SlotFamily::levels:
        {
            label.setFont (juce::Font (16.0f));
            label.setBounds (6, nearest (H - 22.0f), nearest (W - 12.0f), 22);
            label.setJustificationType (juce::Justification::centred);
            label.setCornerRadius (-1.0f);
            label.setOutlineThickness (1.0f);
            button.setBounds (nearest ((W - 27.0f) / 2.0f), label.getY() - 41, 27, 27);
            button.setHasBackground (true, shade);
            label.setColour (juce::Label::outlineColourId, juce::Colour (0x80ffffff));
            label.setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0x80ffffff));
            break;
        }
        case SlotFamily::loudnessA:
        {
            label.setFont (juce::Font (26.0f));
            label.setTopLeftPosition (0, 17);
            fitDescriptionLabel();
            label.setBounds (46, 17, 146, 60);
            label.setOpaque (true);
            label.setFillColour (juce::Colour (0xff0b0909));
            label.setCornerRadius (6.0f);
            label.setOutlineThickness (1.0f);
            label.setOutlineGradient (
                juce::ColourGradient::vertical (juce::Colour (0xff3b3b3b),
                                                0.5f,
                                                juce::Colour (0xff6a6a6a),
                                                (float) juce::jmax (label.getHeight() - 1, 0) + 0.5f));
            label.setColour (juce::Label::backgroundColourId, juce::Colour (0xff000000));
            label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xff000000));
            button.setBounds (label.getRight() - 12, label.getY() - 12, 24, 24);
            labelArea = { label.getX(), label.getY() - 6, label.getWidth() + 12, label.getHeight() + 12 };
            break;
        }
        case SlotFamily::spectrumOrCorrelation:
        {
            label.setFont (juce::Font (26.0f));
            const auto t = nearest (14.0f * H / 230.0f);
            label.setTopLeftPosition (0, t);
            fitDescriptionLabel();
            label.setTopLeftPosition (getWidth() - label.getWidth() - nearest (18.0f * H / 230.0f), t);
            button.setBounds (label.getX() - 33,
                              t + nearest ((float) (label.getHeight() - 28) / 2.0f),
                              28,
                              28);
            button.setHasBackground (true, shade);
            label.setColour (juce::Label::outlineColourId, transparent);
            label.setColour (juce::Label::outlineWhenEditingColourId, transparent);
            label.setColour (juce::Label::backgroundColourId, shade);
            break;
        }
        case SlotFamily::vu:
        {
            label.setFont (juce::Font (26.0f));
            const auto y = nearest (H - (float) nearest (4.0f * H / 230.0f) - 33.0f);
            label.setTopLeftPosition (0, y);
            fitDescriptionLabel();
            const auto x = getWidth() - label.getWidth() - nearest (8.0f * H / 230.0f);
            label.setTopLeftPosition (x, y);
            button.setBounds (x - label.getHeight() - 5, y, label.getHeight(), label.getHeight());
            button.setHasBackground (true, shade);
            break;
        }
        case SlotFamily::other:
        case SlotFamily::none:
        {
            button.setBounds (5, 60, 28, 28);
            label.setTopLeftPosition (button.getRight() + 10, 60);
            fitDescriptionLabel();
            break;
        }
    }

    if (! label.getBounds().isEmpty())
        label.resized();
}

void DragAndDropTarget_Meter::fitDescriptionLabel()
{
    auto& label = *descLabel;
    const auto font = label.getFont();
    const auto width = (int) std::ceil (font.getStringWidthFloat (label.getText()));
    if (width <= 0)
        return;

    if (label.getJustificationType() != juce::Justification::centredLeft)
    {
        label.setJustificationType (juce::Justification::centredLeft);
        label.repaint();
    }

    label.setSize (width + 10, juce::roundToInt (font.getHeight() * 28.0f / 22.0f));

    if (familyOf (slotParamId) != SlotFamily::loudnessA)
        return;

    const auto text = label.getText();
    const auto plainWidth = (int) std::ceil (juce::Font (26.0f).getStringWidthFloat (text));
    label.setFont (juce::Font (plainWidth >= 137 ? 20.8f : 26.0f, juce::Font::italic));
    label.setBounds (46, 17, 146, 60);
    label.setJustificationType (text == placeholderText ? juce::Justification::centred
                                                        : juce::Justification::centredLeft);
}

//==============================================================================
// Drag and drop

bool DragAndDropTarget_Meter::isInterestedInDragSource (const SourceDetails& details)
{
    return juce::qv::node_link::acceptsDroppedNode (slotParamId, details.description);
}

void DragAndDropTarget_Meter::itemDragEnter (const SourceDetails& details)
{
    if (slotParamId < 0)
        return;

    if (juce::NodeEntry::holdsNode (details.description))
    {
        const auto entry = juce::NodeEntry::fromVar (details.description);

        if (isCorrelationSlot() && entry.isStereo != stereoChannelPair)
        {
            hintText = correlationHint;
            hintActive = true;
        }
        else if (meterTypeMask == MeterType::vu && sideShowsSingleVu())
        {
            const auto variantId = ParamId::vuVariant.of (screenOfSlot());
            if ((int) params.getNonAutomatableValue (variantId) != ParamId::quadVuVariant)
                params.setNonAutomatableValue (nullptr, variantId, ParamId::quadVuVariant);
        }
    }

    hovered = dragOver = labelHover = buttonHover = true;
    applyLabelMode();
    applyRemoveButtonMode();
    repaint();
}

void DragAndDropTarget_Meter::itemDragExit (const SourceDetails&)
{
    hintText.clear();
    hintActive = false;

    if (slotParamId >= 0)
    {
        hovered = dragOver = false;
        hideUnlessAlwaysShown();
    }

    repaint();
}

void DragAndDropTarget_Meter::itemDropped (const SourceDetails& details)
{
    const auto entry = juce::NodeEntry::fromVar (details.description);

    // a refused node, the node already bound, or a VU cell of a single-VU side: nothing binds
    if (slotParamId < 0 || hintActive || ! entry.namesNode()
        || (entry.nodeId == boundEntry.nodeId && entry.isStereo == boundEntry.isStereo)
        || (meterTypeMask == MeterType::vu && sideShowsSingleVu()))
    {
        hintText.clear();
        hintActive = false;
        dragOver = false;
        repaint();
        return;
    }

    // the binding runs inside this write, in this target's own callback
    pendingEntry = entry;
    dragOver = false;
    params.setNonAutomatableValue (nullptr, slotParamId, pendingEntry.toVar());
    pendingEntry = juce::NodeEntry();
    setConnectedState (true);
    repaint();
}

//==============================================================================
// Parameters

void DragAndDropTarget_Meter::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    if (index == slotParamId && slotParamId >= 0)
    {
        const auto entry = juce::NodeEntry::fromVar (value);
        if (entry.namesNode())
            bindFrom (entry);
        else
            unbindFrom (bound);
    }
    else if (index == nameParamId && nameParamId >= 0)
    {
        applyName (value);
    }
    else if (index == colourParamId && colourParamId >= 0)
    {
        applyColour (value);
    }

    parameterHook (index, value);
}

void DragAndDropTarget_Meter::bindFrom (const juce::NodeEntry& slotEntry)
{
    const auto id = slotEntry.nodeId;
    boundEntry.nodeId = id;
    bound = true;
    setLabelEditable (true);
    setRemoveButtonEnabled (true);

    juce::String label;
    juce::uint32 colour;

    if (pendingEntry.nodeId != 0)
    {
        boundEntry.slotIndex = pendingEntry.slotIndex;
        boundEntry.isStereo = pendingEntry.isStereo;
        label = pendingEntry.getLabel();
        colour = pendingEntry.colour;
    }
    else
    {
        // written elsewhere (state load, undo, snapshot, another view, the registry)
        const auto found = registry.findSegmentNode (id);
        boundEntry.slotIndex = found.slot;
        boundEntry.isStereo = registry.isOwnId ((juce::uint32) id) ? (processor.isInputStereo() ? 1 : 0)
                                                                   : (juce::int32) found.stereo;
        label = getDisplayName (registry.getNodeLabel (id));
        colour = registry.getNodeColour (id);
    }

    if (nameParamId >= 0)
        params.setNonAutomatableValue (nullptr, nameParamId, label);
    if (stereoParamId >= 0)
        params.setNonAutomatableValue (nullptr, stereoParamId, boundEntry.isStereo != 0);
    if (colourParamId >= 0)
        params.setNonAutomatableValue (nullptr, colourParamId, (int) colour);

    setConnectedState (true);
}

void DragAndDropTarget_Meter::unbindFrom (bool wasBound)
{
    const auto previousColour = boundEntry.colour;
    boundEntry = unboundEntry();
    boundEntry.colour = previousColour;
    bound = false;
    setLabelEditable (false);
    setRemoveButtonEnabled (false);

    // A slot that was not bound leaves the companions alone: a view that opens over unbound slots
    // must not reset the names, stereo flags and colours the user set for them.
    if (wasBound)
    {
        if (nameParamId >= 0)
            params.setNonAutomatableValue (nullptr, nameParamId, juce::String (placeholderText));
        if (stereoParamId >= 0)
            params.setNonAutomatableValue (nullptr, stereoParamId, true);
        if (colourParamId >= 0)
            params.setNonAutomatableValue (nullptr,
                                           colourParamId,
                                           Drak_ParamsManager::getDefaultValue (colourParamId));
    }

    setConnectedState (false);
}

void DragAndDropTarget_Meter::applyName (const juce::var& value)
{
    // an unbound slot shows the placeholder whatever text its name parameter keeps
    if (! bound)
        return;

    const auto text = getDisplayName (value.toString());

    if (text != boundEntry.getLabel())
    {
        boundEntry.setLabel (text);
        descLabel->setText (text, juce::dontSendNotification);
        resized();
    }

    // The registry tells the parameters that follow the node, this one included, at once. A node
    // that is not running keeps no label, so without the guard the two would pass the name back
    // and forth without end.
    if (! writingToRegistry && getDisplayName (registry.getNodeLabel (boundEntry.nodeId)) != text)
    {
        const juce::ScopedValueSetter<bool> writing (writingToRegistry, true);
        registry.setNodeLabel (boundEntry.nodeId, text);
    }
}

void DragAndDropTarget_Meter::setLabelColours (juce::Colour background)
{
    descLabel->setColour (juce::Label::backgroundColourId, background);
    descLabel->setColour (juce::Label::backgroundWhenEditingColourId, background);
    const auto text = textColourFor (background);
    descLabel->setColour (juce::Label::textColourId, text);
    descLabel->setColour (juce::Label::textWhenEditingColourId, text);
}

void DragAndDropTarget_Meter::applyColour (const juce::var& value)
{
    const auto c = (juce::uint32) (juce::int64) value | 0xff000000u;

    // recoloured on every value: the label may show another colour than the one last stored
    boundEntry.colour = c;
    setLabelColours (juce::Colour (c));

    if (bound && ! writingToRegistry && registry.getNodeColour (boundEntry.nodeId) != c)
    {
        const juce::ScopedValueSetter<bool> writing (writingToRegistry, true);
        registry.setNodeColour (boundEntry.nodeId, c);
    }
}

void DragAndDropTarget_Meter::removeBinding()
{
    bound = false;
    const auto previousColour = boundEntry.colour;
    boundEntry = unboundEntry();
    const auto slotValue = boundEntry.toVar();
    boundEntry.colour = previousColour;

    params.setNonAutomatableValue (this, slotParamId, slotValue);
    parameterHook (slotParamId, slotValue);

    setLabelEditable (false);
    setRemoveButtonEnabled (false);
    hideUnlessAlwaysShown();

    if (nameParamId >= 0)
        params.setNonAutomatableValue (this, nameParamId, juce::String (placeholderText));
    if (stereoParamId >= 0)
        params.setNonAutomatableValue (nullptr, stereoParamId, true);

    dragOver = false;
    setConnectedState (false);
}

void DragAndDropTarget_Meter::renameFromLabel()
{
    setLabelEditable (true);
    setRemoveButtonEnabled (true);

    const auto text = getDisplayName (descLabel->getText());
    descLabel->setText (text, juce::dontSendNotification);
    fitDescriptionLabel();
    boundEntry.setLabel (text);

    const auto id = juce::NodeEntry::fromVar (params.getNonAutomatableValue (slotParamId)).nodeId;
    registry.setNodeLabel (id, text);

    if (nameParamId >= 0)
        params.setNonAutomatableValue (this, nameParamId, text);
}
