/*
 * Provides one row of the node list: a colour swatch, an editable name, a grip for reordering, and
 * channel tabs that each start a drag of the node. The row keeps a copy of its node entry.
 * setNodeEntry shows that copy and applies its stereo layout and colour, while renames and colour
 * picks go the other way, to the nodes registry. Each DraggableChannel asks its row for the drag
 * description, with its own channel role in the stereo field; with the release modifiers held, it
 * unbinds the node from every slot instead. The row also listens to the mouse on its tabs.
 */
#include "DragAndDropSource_Node.h"

#include "gui_toolkit/QvDrawing.h"
#include "hub/gui/screens/Drak_EditorServices.h"
#include "hub/node_link/Drak_NodesManager.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"

namespace
{
// ARGB words for the label text and for the mark of a tab under the pointer or being dragged.
constexpr juce::uint32 labelTextColour = 0xff6b7787;
constexpr juce::uint32 activeMarkColour = 0xffec645e;
// Side of each channel tab in pixels. resized places the three stereo tabs 26 px apart.
constexpr int tabSize = 22;

juce::Font markFont() { return juce::Font (14.0f, juce::Font::bold); }
} // namespace

//==============================================================================
DragAndDropSource_Node::DraggableChannel::DraggableChannel (int channelIndex, DragAndDropSource_Node& owner)
    : index (channelIndex), row (&owner)
{
    // Repaints on hover so the mark can switch to the active colour.
    setRepaintsOnMouseActivity (true);
}

DragAndDropSource_Node::DraggableChannel::~DraggableChannel() = default;

int DragAndDropSource_Node::DraggableChannel::getChannelType() const noexcept
{
    // the channel roles of the node link: 0 mono, 1 stereo pair, 2 left, 3 right
    switch (index)
    {
        case left:
            return 2;
        case stereo:
            return 1;
        case right:
            return 3;
        default:
            return 0;
    }
}

void DragAndDropSource_Node::DraggableChannel::setTabColour (juce::uint32 argb)
{
    colour = argb;
    repaint();
}

void DragAndDropSource_Node::DraggableChannel::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void DragAndDropSource_Node::DraggableChannel::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void DragAndDropSource_Node::DraggableChannel::mouseUp (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void DragAndDropSource_Node::DraggableChannel::mouseDown (const juce::MouseEvent& e)
{
    // An entry that names no node has nothing to drag or release.
    if (! row->getNodeEntry().namesNode())
        return;

    // the command keys (Control on Linux and Windows) with Alt: release instead of dragging
    if (e.mods.isCtrlDown() && e.mods.isAltDown() && e.mods.isCommandDown())
    {
        // The release happens before the drag container is looked up, so it works even with no
        // container above.
        row->unbindFromAllSlots();
        return;
    }

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr)
        return;

    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    // With an empty image, the container drags a snapshot of this tab.
    container->startDragging (row->createDragDescription (getChannelType()), this, juce::ScaledImage(), true);
}

void DragAndDropSource_Node::DraggableChannel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.fillPath (tabPath);
    g.setColour (juce::Colour (idleColour));
    g.fillPath (dashedPath);
    g.setColour (juce::Colour (isMouseOverOrDragging() ? activeMarkColour : colour));
    g.fillPath (markPath);
}

void DragAndDropSource_Node::DraggableChannel::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    juce::Path outline;

    switch (index)
    {
        case left:
            // open on its right, where the stereo tab joins it
            outline.startNewSubPath (w - 0.5f, 1.0f);
            outline.lineTo (1.0f, 1.0f);
            outline.lineTo (1.0f, h - 1.0f);
            outline.lineTo (w - 0.5f, h - 1.0f);
            outline.closeSubPath();
            // The corner radius is a quarter of the height: 5.5 for a 22 px tab.
            tabPath = outline.createPathWithRoundedCorners (h / 4.0f);
            break;
        case stereo:
            tabPath.clear();
            // The middle tab is a plain rectangle reaching within half a pixel of both sides,
            // meeting the left and right tabs without rounded corners.
            tabPath.addRectangle (0.5f, 1.0f, w - 1.0f, h - 2.0f);
            break;
        case right:
            // Mirrors the left tab: it reaches to half a pixel from its left side, where the
            // stereo tab joins it.
            outline.startNewSubPath (0.5f, 1.0f);
            outline.lineTo (w - 1.0f, 1.0f);
            outline.lineTo (w - 1.0f, h - 1.0f);
            outline.lineTo (0.5f, h - 1.0f);
            outline.closeSubPath();
            tabPath = outline.createPathWithRoundedCorners (h / 4.0f);
            break;
        default:
            outline.addRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f);
            tabPath = outline.createPathWithRoundedCorners (h / 4.0f);
            break;
    }

    dashedPath.clear();
    const float dashes[] = { 1.5f, 0.75f };
    // A thin dashed line, 1.5 on and 0.75 off, along the tab outline, filled in the idle colour
    // over the black tab.
    juce::PathStrokeType (0.4f).createDashedStroke (dashedPath, tabPath, dashes, 2);

    markPath.clear();
    if (index == stereo)
    {
        juce::Path squares;
        squares.addRectangle (w / 2.0f - 6.0f, h / 2.0f - 4.0f, 8.0f, 8.0f);
        squares.addRectangle (w / 2.0f - 2.0f, h / 2.0f - 4.0f, 8.0f, 8.0f);
        juce::PathStrokeType (0.75f).createStrokedPath (markPath, squares);
    }
    else
    {
        // Any tab other than left, right and stereo reads mono.
        const auto* text = index == left ? "L" : (index == right ? "R" : "mono");
        juce::qv::addTextToPath (markPath,
                                 markFont(),
                                 text,
                                 juce::Justification::centred,
                                 true,
                                 0.0f,
                                 0.0f,
                                 w,
                                 h,
                                 1.0f);
    }
}

//==============================================================================
DragAndDropSource_Node::DragAndDropSource_Node (Drak_EditorServices& owner, const juce::NodeEntry& initial)
    : editor (owner), registry (&owner.getProcessor().getNodesManager()), params (owner.getParamsManager())
{
    swatch.setColour (juce::Colour (juce::NodeEntry::defaultColour));
    // The picker gets this row and its current colour. changeListenerCallback accepts only a
    // DrakColourPicker as the source.
    swatch.onMouseDownFunc = [this] { editor.openColourPicker (this, juce::Colour (rowColour)); };
    addAndMakeVisible (swatch);

    // Every setText in this class passes dontSendNotification, so only the user's edits reach
    // rename.
    nameLabel.onTextChange = [this] { rename(); };
    // Editing starts on a double click only, and losing focus keeps the typed text.
    nameLabel.setEditable (false, true, false);
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (labelTextColour));
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (nameLabel);

    // The row receives mouse events from each tab, so its grip handlers run for them too. The
    // destructor removes the listener from each tab.
    for (auto* channel : { &leftChannel, &stereoChannel, &rightChannel, &monoChannel })
        channel->addMouseListener (this, false);

    stereoLayout = initial.isStereo == 0; // so the layout below is applied
    applyStereoLayout (initial.isStereo != 0);

    // differs from the entry's colour, so setNodeEntry paints swatch and tabs
    rowColour = initial.colour + 1;
    setNodeEntry (initial);
}

DragAndDropSource_Node::~DragAndDropSource_Node()
{
    for (auto* channel : { &leftChannel, &stereoChannel, &rightChannel, &monoChannel })
        channel->removeMouseListener (this);
}

DragAndDropSource_Node::DraggableChannel& DragAndDropSource_Node::getChannel (int channelIndex) noexcept
{
    switch (channelIndex)
    {
        case DraggableChannel::left:
            return leftChannel;
        case DraggableChannel::stereo:
            return stereoChannel;
        case DraggableChannel::right:
            return rightChannel;
        default:
            return monoChannel;
    }
}

void DragAndDropSource_Node::setNodeEntry (const juce::NodeEntry& newEntry)
{
    // The entry is stored even while the name is being edited, so drags and renames use the newest
    // one.
    entry = newEntry;

    // what the user is typing stays; the stored entry is shown once the edit ends
    if (nameLabel.isBeingEdited())
        return;

    // The tabs are swapped only when the entry's stereo flag differs from the layout shown.
    if ((entry.isStereo != 0) != stereoLayout)
        applyStereoLayout (entry.isStereo != 0);

    nameLabel.setText (entry.getLabel(), juce::dontSendNotification);

    // The swatch, tabs and row repaint only when the colour really changes.
    if (entry.colour != rowColour)
    {
        rowColour = entry.colour;
        swatch.setColour (juce::Colour (rowColour));
        for (auto* channel : { &leftChannel, &stereoChannel, &rightChannel, &monoChannel })
            channel->setTabColour (rowColour);
        repaint();
    }
}

juce::var DragAndDropSource_Node::createDragDescription (int channelType) const
{
    auto description = entry;
    // The copy's stereo field is overwritten with the channel role, so the drop side learns which
    // channel was dragged, while the stored entry keeps its own value.
    description.isStereo = channelType;
    return description.toVar();
}

void DragAndDropSource_Node::unbindFromAllSlots()
{
    if (! entry.namesNode())
        return;

    for (int screen = 0; screen < Drak_NodesManager::numScreens; ++screen)
    {
        // a copy: each release below changes the registry's bindings
        const auto bindings = registry->getSlotBindings (screen);
        // Each slot parameter bound to this node is set to an empty var. The registry's node id is
        // cast to int32 to compare with the entry's.
        for (const auto& [paramId, nodeId] : bindings)
            if ((juce::int32) nodeId == entry.nodeId)
                params.setNonAutomatableValue (nullptr, paramId, juce::var());
    }
}

void DragAndDropSource_Node::applyStereoLayout (bool stereo)
{
    // Only the tabs of the current layout are children: the three stereo tabs, or else the wide
    // mono tab, which starts at the left tab's edge.
    stereoLayout = stereo;

    if (stereo)
    {
        removeChildComponent (&monoChannel);
        for (auto* channel : { &leftChannel, &stereoChannel, &rightChannel })
            addAndMakeVisible (*channel);
    }
    else
    {
        for (auto* channel : { &leftChannel, &stereoChannel, &rightChannel })
            removeChildComponent (channel);
        addAndMakeVisible (monoChannel);
    }
}

void DragAndDropSource_Node::rename()
{
    const auto typed = nameLabel.getText();
    entry.setLabel (typed);

    // the label shows the name as the node will carry it: cut whole characters within 31 bytes
    const auto stored = entry.getLabel();
    // The label is corrected only when the stored form differs, and without notification, so
    // rename is not called again.
    if (stored != typed)
        nameLabel.setText (stored, juce::dontSendNotification);

    // The registry gets the text as typed; the entry already holds the cut form.
    registry->setNodeLabel (entry.nodeId, typed);
}

void DragAndDropSource_Node::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* picker = dynamic_cast<DrakColourPicker*> (source);
    if (picker == nullptr)
        return;

    // Alpha is forced to full, so a translucent pick is stored opaque. A pick equal to the current
    // colour changes nothing.
    const auto picked = picker->getCurrentColour().getARGB() | 0xff000000u;
    if (picked == rowColour)
        return;

    rowColour = picked;
    swatch.setColour (juce::Colour (rowColour));
    repaint();
    // The registry is told after the row has already updated its own swatch.
    registry->setNodeColour (entry.nodeId, rowColour);
}

//==============================================================================
void DragAndDropSource_Node::resized()
{
    const auto w = getWidth(), h = getHeight();

    nameLabel.setFont (juce::Font (12.0f));

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.alignItems = juce::FlexBox::AlignItems::center;
    box.justifyContent = juce::FlexBox::JustifyContent::spaceBetween;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.items.add (juce::FlexItem (swatch).withWidth (22.0f).withHeight (22.0f).withMargin ({ 0, 4, 0, 0 }));
    box.items.add (juce::FlexItem (nameLabel).withFlex (1.0f).withHeight (22.0f));
    // The strip starts 16 px in from the left and the top, ends 32 px before the right edge and is
    // at most 22 px tall. Example: a row 300 by 80 gives a strip 252 by 22.
    box.performLayout (
        juce::Rectangle<int> (16, 16, juce::jmax (w - 32, 0) - 16, juce::jmin (juce::jmax (h - 32, 0), 22)));

    const auto labelRight = nameLabel.getRight();
    // The grip fills the space right of the label, starting 6 px after it and ending 4 px before
    // the row's edge.
    gripArea = { labelRight + 6, 4, w - labelRight - 10, nameLabel.getHeight() };

    // six squares in two columns and three rows
    gripIcon.clear();
    // The squares are a sixth of the grip's width on a side. They are centred at a third and two
    // thirds of its width, and at a quarter, half and three quarters of the label height below the
    // grip's top at 4.
    const auto side = (float) gripArea.getWidth() / 6.0f;
    const auto labelHeight = (float) nameLabel.getHeight();
    for (const auto cx : { gripArea.getX() + gripArea.getWidth() / 3.0f,
                           gripArea.getX() + 2.0f * gripArea.getWidth() / 3.0f })
        for (const auto cy :
             { 4.0f + labelHeight / 4.0f, 4.0f + labelHeight / 2.0f, 4.0f + 3.0f * labelHeight / 4.0f })
            gripIcon.addRectangle (cx - side / 2.0f, cy - side / 2.0f, side, side);

    // The tabs sit 30 px above the bottom. The mono tab spans from 16 to 90, the same width as the
    // three stereo tabs together.
    leftChannel.setBounds (16, h - 30, tabSize, tabSize);
    stereoChannel.setBounds (42, h - 30, tabSize, tabSize);
    rightChannel.setBounds (68, h - 30, tabSize, tabSize);
    monoChannel.setBounds (16, h - 30, 74, tabSize);

    boundMark.clear();
    // An 8 px square set 8 px in from the bottom-right corner, filled in mBoundColour.
    boundMark.addRectangle ((float) (w - 16), (float) (h - 16), 8.0f, 8.0f);

    // Applies the entry again so the tabs and colours match after the resize. While the name is
    // being edited, it only stores the entry.
    setNodeEntry (entry);
}

void DragAndDropSource_Node::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    // A row being dragged takes its drag look first, for the fill and for the top line alike,
    // before any grip hover look.
    g.fillAll (juce::Colour (beingDragged ? 0xff1d2836 : (overGrip ? 0xff19232e : 0xff171717)));

    g.setColour (juce::Colour (rowColour));
    // A 4 px stripe down the left edge in the row's colour.
    g.fillRect (0.0f, 0.0f, 4.0f, h);

    g.setColour (juce::Colour (beingDragged ? 0xff384d65 : 0xff0d1013));
    g.drawRect (getLocalBounds(), 1);

    g.setColour (juce::Colour (beingDragged ? 0xff4b6685 : (overGrip ? 0xff4a5562 : 0xff38414b)));
    g.drawLine (0.0f, 1.0f, w, 1.0f, 1.0f);

    g.setColour (juce::Colour (mBoundColour));
    g.fillPath (boundMark);

    // The grip is drawn, and tracked by the mouse handlers, only while the row is reorderable.
    if (reorderable)
    {
        g.setColour (juce::Colour (0xff414145));
        g.fillPath (gripIcon);
    }
}

//==============================================================================
void DragAndDropSource_Node::setOverGrip (bool isOver)
{
    overGrip = isOver;
    setMouseCursor (isOver ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void DragAndDropSource_Node::mouseEnter (const juce::MouseEvent& e)
{
    // Events from the tabs also arrive here, so the position is converted to the row's coordinates
    // before the grip test.
    if (reorderable && gripArea.contains (e.getEventRelativeTo (this).getPosition()))
        setOverGrip (true);
}

void DragAndDropSource_Node::mouseMove (const juce::MouseEvent& e)
{
    if (! reorderable)
        return;

    const auto over = gripArea.contains (e.getEventRelativeTo (this).getPosition());
    // The cursor changes and the row repaints only when the pointer crosses the grip's edge.
    if (over != overGrip)
        setOverGrip (over);
}

void DragAndDropSource_Node::mouseExit (const juce::MouseEvent& e)
{
    if (! reorderable)
        return;

    // An exit reported inside the grip leaves overGrip set. The cursor is reset and the row
    // repainted either way.
    if (! gripArea.contains (e.getEventRelativeTo (this).getPosition()))
        overGrip = false;

    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void DragAndDropSource_Node::setReorderable (bool canReorder)
{
    reorderable = canReorder;
    // Turning reordering off also clears the grip hover, so its lighter look does not stay.
    if (! reorderable)
        overGrip = false;
    repaint();
}

void DragAndDropSource_Node::setBeingDragged (bool isDragged)
{
    beingDragged = isDragged;
    // The end of a drag also clears the grip hover.
    if (! isDragged)
        overGrip = false;
    repaint();
}

void DragAndDropSource_Node::setBoundColour (juce::uint32 argb)
{
    mBoundColour = argb;
    repaint();
}
