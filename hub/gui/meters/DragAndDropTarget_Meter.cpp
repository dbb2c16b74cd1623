/*
 * Turns a meter slot into a drop target for node entries. A drop writes the dragged entry to the
 * slot parameter, and the parameter callback then binds the slot: it fills the name, stereo and
 * colour companion parameters and shows an editable label and a remove button. Values written
 * elsewhere reach the same callback and are looked up in the nodes manager when no drop is
 * pending. Name and colour edits pass between the companions and the nodes manager, with
 * writingToRegistry stopping the echo. Visibility follows per-slot modes combined with hover and
 * bound state, and resized picks a layout from the slot's parameter family.
 */
#include "DragAndDropTarget_Meter.h"

#include "gui_toolkit/QVTL_Colours.h"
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

// Groups of slot parameters that share one layout in resized.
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

// The tests run in this order and the first match wins. The spectrum test covers every id from
// spectrumSlot.left through correlation3Slot.right. A negative id gives none, and an id in no
// group gives other.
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

// A default entry that carries only the placeholder label; boundEntry takes this form whenever the
// slot is unbound.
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

    // Without a slot parameter the target stays inert: no callbacks, no listeners, and the label
    // is never added.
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

    // Only existing ids get a listener, packed from the front, so a slot with no colour parameter
    // uses three registrations.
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
    // The holder's modes replace the defaults once the delegated constructor has set everything
    // up.
    setLabelMode (holder.labelMode);
    setRemoveButtonMode (holder.removeButtonMode);
}

DragAndDropTarget_Meter::~DragAndDropTarget_Meter()
{
    // The registrations are reset first, ending parameter callbacks before the mouse listeners are
    // removed.
    for (auto& r : registrations)
        r.reset();

    descLabel->removeMouseListener (this);
    removeButton->removeMouseListener (this);
}

//==============================================================================
int DragAndDropTarget_Meter::screenOfSlot() const noexcept
{
    // A slot the node-link table does not know, or a slot on the left, counts as screen 0.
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

// Perceived brightness from weighted squares. Pure red gives sqrt(0.241) = 0.49, under 0.5, so the
// text is white; pure green gives sqrt(0.691) = 0.83, so the text is black.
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
    // Visibility follows the mode from bound and labelHover; leftAsItIs, or a mode not named here,
    // leaves it unchanged.
    if (slotParamId < 0)
        return;

    switch (labelMode)
    {
        case juce::qv::SlotLabelMode::whileBoundAndHovered:
            descLabel->setVisible (bound && labelHover);
            break;
        case juce::qv::SlotLabelMode::whileBound:
            descLabel->setVisible (bound);
            break;
        case juce::qv::SlotLabelMode::whileHovered:
            descLabel->setVisible (labelHover);
            break;
        case juce::qv::SlotLabelMode::always:
            descLabel->setVisible (true);
            break;
        default:
            break; // leftAsItIs, or a mode outside these
    }
}

void DragAndDropTarget_Meter::applyRemoveButtonMode()
{
    if (slotParamId < 0)
        return;

    // Any mode not named falls to whileBoundAndOverLabel, which needs both a binding and the
    // pointer over labelArea.
    switch (removeButtonMode)
    {
        case juce::qv::SlotRemoveButtonMode::whileBoundAndHovered:
            removeButton->setVisible (bound && buttonHover);
            break;
        case juce::qv::SlotRemoveButtonMode::whileBound:
            removeButton->setVisible (bound);
            break;
        case juce::qv::SlotRemoveButtonMode::whileHovered:
            removeButton->setVisible (buttonHover);
            break;
        case juce::qv::SlotRemoveButtonMode::always:
            removeButton->setVisible (true);
            break;
        case juce::qv::SlotRemoveButtonMode::whileBoundAndOverLabel:
        default:
            removeButton->setVisible (bound && overLabel);
            break;
    }
}

void DragAndDropTarget_Meter::hideUnlessAlwaysShown()
{
    // Clears both hover flags; the always and whileBound modes still show what they ask for.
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
    // Nothing happens when the state is unchanged. The remove button is a child only while
    // connected. Both controls are raised again, and hover is taken afresh from isMouseOver(true),
    // which counts the children, so a slot connected under the pointer shows its controls at once.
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
    // An unchanged value returns at once, which is why the constructor sets the opposite value
    // first. Editable means editing on double click, with loss of focus discarding the edit. Not
    // editable also resets the text to the placeholder and refits the label.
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
    // A control counts only while it is this target's child and visible, so the button of an
    // unconnected slot is never hit.
    for (const juce::Component* c : { static_cast<const juce::Component*> (removeButton.get()),
                                      static_cast<const juce::Component*> (descLabel.get()) })
        if (c->getParentComponent() == this && c->isVisible() && c->getBounds().contains (point))
            return true;

    return false;
}

// Returns the text unchanged; every label shown, or written to the name parameter or the registry,
// passes through it.
juce::String DragAndDropTarget_Meter::getDisplayName (const juce::String& text) { return text; }

// Called after each parameter change and after removeBinding; it does nothing here.
void DragAndDropTarget_Meter::parameterHook (int, const juce::var&) {}

//==============================================================================
// Pointer

void DragAndDropTarget_Meter::mouseEnter (const juce::MouseEvent& e)
{
    if (slotParamId < 0)
        return;

    hovered = true;
    // overLabel tests labelArea, which layoutLoudnessField sets. Both hover flags turn on at
    // entry.
    overLabel = labelArea.contains (e.getEventRelativeTo (this).getPosition());
    labelHover = buttonHover = true;
    applyLabelMode();
    applyRemoveButtonMode();
}

void DragAndDropTarget_Meter::mouseMove (const juce::MouseEvent& e)
{
    // Only the button's mode depends on overLabel, so only that mode is applied again.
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

    // A real exit clears overLabel and hovered as well as both hover flags.
    overLabel = hovered = false;
    hideUnlessAlwaysShown();
}

//==============================================================================
// Painting and layout

void DragAndDropTarget_Meter::paintOverChildren (juce::Graphics& g)
{
    // Drawn over the children, so the drag highlight and the hint cover the label and button. The
    // hint may wrap onto two lines.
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

namespace
{
namespace SlotLayout
{
    // Corner offsets are given for a slot of this height and scale with the slot's own height.
    constexpr float referenceHeight = 230.0f;

    constexpr float cornerFontHeight = 26.0f;
    constexpr float cornerRowHeight = 33.0f; // a bottom corner label's row, above its inset
    constexpr int buttonSize = 28;
    constexpr int buttonGap = 5; // between the remove button and the label on its right

    // from the bottom (K-meter, LED bar, VU) or the top (spectrum, correlation), and from the right
    struct CornerInsets
    {
        float vertical, right;
    };
    constexpr CornerInsets kMeterInsets { 14.0f, 18.0f };
    constexpr CornerInsets spectrumInsets { 14.0f, 18.0f };
    constexpr CornerInsets vuInsets { 4.0f, 8.0f };

    // levels: a name strip along the bottom, in from both sides, with the button above it
    constexpr float levelsFontHeight = 16.0f;
    constexpr int levelsStripHeight = 22;
    constexpr int levelsStripInset = 6;
    constexpr int levelsButtonSize = 27;
    constexpr int levelsButtonAbove = 41; // from the button's top to the strip's top

    // loudness group A: a fixed field at its top left, the button on the field's top right corner
    constexpr int loudnessX = 46, loudnessY = 17, loudnessWidth = 146, loudnessHeight = 60;
    constexpr float loudnessCornerRadius = 6.0f;
    constexpr int loudnessButtonSize = 24;
    // above, below and right of the field: where the pointer counts as being on it
    constexpr int loudnessAreaMargin = 6;

    // other slots: the button at a fixed place, the label right of it
    constexpr int otherButtonX = 5, otherY = 60, otherLabelGap = 10;

    int nearest (float v) noexcept { return (int) std::floor (v + 0.5f); } // halves round up

    /** An offset given at the reference height, for a slot of height h. */
    int scaled (float offsetAtReference, float h) noexcept
    {
        // Example: an inset of 14 on a slot 200 high gives 14 × 200 / 230 = 12.17, so 12; at
        // height 230 it stays 14.
        return nearest (offsetAtReference * h / referenceHeight);
    }

    const juce::Colour transparent (0x00000000), shade (0x88000000);
} // namespace SlotLayout
} // namespace

void DragAndDropTarget_Meter::resized()
{
    const auto family = familyOf (slotParamId);
    // A slot with no parameter, or with an empty size, is not laid out.
    if (family == SlotFamily::none || getWidth() <= 0 || getHeight() <= 0)
        return;

    switch (family)
    {
        case SlotFamily::kMeterOrLedBar:
            layoutBottomCorner (SlotLayout::kMeterInsets.vertical, SlotLayout::kMeterInsets.right);
            break;
        case SlotFamily::levels:
            layoutLevelsStrip();
            break;
        case SlotFamily::loudnessA:
            layoutLoudnessField();
            break;
        case SlotFamily::spectrumOrCorrelation:
            layoutTopCorner();
            break;
        case SlotFamily::vu:
            layoutVuCorner();
            break;
        case SlotFamily::other:
        case SlotFamily::none:
            layoutBesideButton();
            break;
    }

    // The label's own resized runs only once it has been given some area.
    if (! descLabel->getBounds().isEmpty())
        descLabel->resized();
}

// The label is first put at x 0 so fitDescriptionLabel can size it to its text, then moved so its
// right edge sits the scaled inset in from the slot's right. Example at height 230: y = 230 - 14 -
// 33 = 183. The button sits 33 px left of the label (28 wide plus a gap of 5), aligned to its top.
void DragAndDropTarget_Meter::layoutBottomCorner (float bottomInset, float rightInset)
{
    using namespace SlotLayout;
    const auto H = (float) getHeight();
    auto& label = *descLabel;

    label.setFont (juce::Font (cornerFontHeight));
    const auto y = nearest (H - (float) scaled (bottomInset, H) - cornerRowHeight);
    label.setTopLeftPosition (0, y);
    fitDescriptionLabel();
    const auto x = getWidth() - scaled (rightInset, H) - label.getWidth();
    label.setTopLeftPosition (x, y);
    removeButton->setBounds (x - buttonSize - buttonGap, y, buttonSize, buttonSize);
    label.setColour (juce::Label::outlineColourId, transparent);
    label.setColour (juce::Label::outlineWhenEditingColourId, transparent);
}

// Example for a slot 100 wide and 230 high: the strip is at 6, 208 and is 88 by 22. The 27 px
// button is at x (100 - 27) / 2 = 36.5, rounded to 37, with its top 41 above the strip's top.
void DragAndDropTarget_Meter::layoutLevelsStrip()
{
    using namespace SlotLayout;
    const auto W = (float) getWidth(), H = (float) getHeight();
    auto& label = *descLabel;

    label.setFont (juce::Font (levelsFontHeight));
    label.setBounds (levelsStripInset,
                     nearest (H - (float) levelsStripHeight),
                     nearest (W - (float) (2 * levelsStripInset)),
                     levelsStripHeight);
    label.setJustificationType (juce::Justification::centred);
    label.setCornerRadius (-1.0f);
    label.setOutlineThickness (1.0f);
    removeButton->setBounds (nearest ((W - (float) levelsButtonSize) / 2.0f),
                             label.getY() - levelsButtonAbove,
                             levelsButtonSize,
                             levelsButtonSize);
    removeButton->setHasBackground (true, shade);
    label.setColour (juce::Label::outlineColourId, juce::Colour (0x80ffffff));
    label.setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0x80ffffff));
}

void DragAndDropTarget_Meter::layoutLoudnessField()
{
    using namespace SlotLayout;
    auto& label = *descLabel;

    // fitDescriptionLabel, called with the label at the field's top, picks the font for the text,
    // and the field then takes its fixed bounds. The outline gradient runs from y 0.5 to 59.5 for
    // the 60 px field. The button is centred on the field's top-right corner, at 180, 5.
    label.setFont (juce::Font (cornerFontHeight));
    label.setTopLeftPosition (0, loudnessY);
    fitDescriptionLabel();
    label.setBounds (loudnessX, loudnessY, loudnessWidth, loudnessHeight);
    label.setOpaque (true);
    label.setFillColour (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
    label.setCornerRadius (loudnessCornerRadius);
    label.setOutlineThickness (1.0f);
    label.setOutlineGradient (
        juce::ColourGradient::vertical (QVTL_GuiColours[QVTL_GuiColourId::frameDark],
                                        0.5f,
                                        QVTL_GuiColours[QVTL_GuiColourId::frameLight],
                                        (float) juce::jmax (label.getHeight() - 1, 0) + 0.5f));
    label.setColour (juce::Label::backgroundColourId, QVTL_GuiColours[QVTL_GuiColourId::black]);
    label.setColour (juce::Label::backgroundWhenEditingColourId, QVTL_GuiColours[QVTL_GuiColourId::black]);
    removeButton->setBounds (label.getRight() - loudnessButtonSize / 2,
                             label.getY() - loudnessButtonSize / 2,
                             loudnessButtonSize,
                             loudnessButtonSize);
    // With the fixed field, this gives 46, 11, 158, 72: 6 above and below the field and 12 past
    // its right edge, with nothing added on the left.
    labelArea = { label.getX(),
                  label.getY() - loudnessAreaMargin,
                  label.getWidth() + 2 * loudnessAreaMargin,
                  label.getHeight() + 2 * loudnessAreaMargin };
}

void DragAndDropTarget_Meter::layoutTopCorner()
{
    using namespace SlotLayout;
    const auto H = (float) getHeight();
    auto& label = *descLabel;

    label.setFont (juce::Font (cornerFontHeight));
    // Fitted as in the bottom corner but measured from the top. The button is centred vertically
    // on the label: a label 33 high gives (33 - 28) / 2 = 2.5, rounded up to 3 below t.
    const auto t = scaled (spectrumInsets.vertical, H);
    label.setTopLeftPosition (0, t);
    fitDescriptionLabel();
    label.setTopLeftPosition (getWidth() - label.getWidth() - scaled (spectrumInsets.right, H), t);
    removeButton->setBounds (label.getX() - buttonSize - buttonGap,
                             t + nearest ((float) (label.getHeight() - buttonSize) / 2.0f),
                             buttonSize,
                             buttonSize);
    removeButton->setHasBackground (true, shade);
    label.setColour (juce::Label::outlineColourId, transparent);
    label.setColour (juce::Label::outlineWhenEditingColourId, transparent);
    label.setColour (juce::Label::backgroundColourId, shade);
}

void DragAndDropTarget_Meter::layoutVuCorner()
{
    using namespace SlotLayout;
    const auto H = (float) getHeight();
    auto& label = *descLabel;

    label.setFont (juce::Font (cornerFontHeight));
    // Placed as in the bottom corner but with the smaller VU insets: at height 230, y = 230 - 4 -
    // 33 = 193.
    const auto y = nearest (H - (float) scaled (vuInsets.vertical, H) - cornerRowHeight);
    label.setTopLeftPosition (0, y);
    fitDescriptionLabel();
    const auto x = getWidth() - label.getWidth() - scaled (vuInsets.right, H);
    label.setTopLeftPosition (x, y);
    // a square button as high as the label
    removeButton->setBounds (x - label.getHeight() - buttonGap, y, label.getHeight(), label.getHeight());
    removeButton->setHasBackground (true, shade);
}

void DragAndDropTarget_Meter::layoutBesideButton()
{
    using namespace SlotLayout;
    // Fixed places: the button at 5, 60 and the label from x 43 (5 + 28 + 10).
    removeButton->setBounds (otherButtonX, otherY, buttonSize, buttonSize);
    descLabel->setTopLeftPosition (removeButton->getRight() + otherLabelGap, otherY);
    fitDescriptionLabel();
}

void DragAndDropTarget_Meter::fitDescriptionLabel()
{
    auto& label = *descLabel;
    const auto font = label.getFont();
    // Empty text measures 0 and leaves the label untouched. Otherwise the label is left-justified
    // and sized to the text width plus 10, with a height of 28/22 of the font's. A 26-point font
    // gives 33.1, rounded to 33, which is the cornerRowHeight the corner layouts assume.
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

    // A loudness field keeps its fixed bounds. Text that measures 137 or more at 26 points drops
    // to 20.8-point italic, and the placeholder is centred.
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

    // Only a dragged node entry is checked. A correlation slot refuses an entry that is not a
    // stereo pair by setting the hint, which also blocks the drop. A VU slot on a side that shows
    // a single VU has that side's variant reset to the quad.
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
    // The hint is cleared even for an inert target.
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
    // Reset once the write returns, so slot values written elsewhere later are looked up in the
    // registry by bindFrom.
    pendingEntry = juce::NodeEntry();
    setConnectedState (true);
    repaint();
}

//==============================================================================
// Parameters

void DragAndDropTarget_Meter::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    // A slot value that names a node binds the slot; any other value unbinds it, passing whether
    // it was bound so the companions are reset only in that case. parameterHook sees every change,
    // including stereo changes, which need nothing here.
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
    // Only the node id is taken from the slot value. With a drop pending, the rest comes from the
    // dragged entry. Otherwise the registry's segment for the node gives the slot, label and
    // colour; the stereo flag is the processor's input layout (1 or 0) for the instance's own id,
    // and the registry's value for any other node.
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
        label = getDisplayName (found.label);
        colour = found.colour;
    }

    // The companions are written next: the name, stereo as a bool (true for any non-zero isStereo,
    // such as 2), and colour as an int.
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
    // The colour survives the reset, so the label keeps showing it.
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
        // Stereo returns to true and colour to its parameter default.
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
        // resized refits the label to the new text within the slot's layout.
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
    // The background is set for both states, and the text colour comes from textColourFor for
    // contrast.
    const auto text = textColourFor (background);
    descLabel->setColour (juce::Label::textColourId, text);
    descLabel->setColour (juce::Label::textWhenEditingColourId, text);
}

void DragAndDropTarget_Meter::applyColour (const juce::var& value)
{
    // Full alpha is forced: a stored 0x00336699 becomes 0xff336699. Going through int64 keeps the
    // low 32 bits, so a colour stored as a negative int comes back intact.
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
    // bound is cleared before the slot write, so if that write reaches
    // nonAutomatableParamValueChanged, unbindFrom sees wasBound as false and leaves the companions
    // to the writes below. The slot value is taken before the old colour is put back into
    // boundEntry.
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
    // Runs when a label edit changes the text. The label stays editable, and the node to rename is
    // read from the slot parameter itself rather than from boundEntry.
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
