/*
 * Implements the screen drop target: drags are accepted only from DragAndDropSource_Meter
 * components, and the screen is shaded over its children while one is over it. A drop is parsed
 * into a DragDropEntry_Meter before onItemDropped is called. The unlink button is added or removed
 * as a child by setUnlinkEnabled. The screen also listens to the button's mouse events, so the
 * hover logic keeps working while the pointer is on the button.
 */
#include "DragAndDropTarget_Screen.h"

#include "DragAndDropSource_Meter.h"

#include "gui_toolkit/QVTL_Colours.h"

DragAndDropTarget_Screen::DragAndDropTarget_Screen()
{
    // An unlink also clears any drag shade flag left set.
    mUnlinkButton.onClick = [this]
    {
        onItemUnlink();
        mDragOver = false;
    };
    // Listening to the button and its nested children means that moves over the button still reach
    // mouseMove and mouseExit here, so the button does not hide as the pointer crosses onto it.
    mUnlinkButton.addMouseListener (this, true);
    setRepaintsOnMouseActivity (true);
}

DragAndDropTarget_Screen::~DragAndDropTarget_Screen() { mUnlinkButton.removeMouseListener (this); }

void DragAndDropTarget_Screen::setUnlinkEnabled (bool enable)
{
    // The child is added or removed only when the state really changes.
    if (enable != mUnlinkEnabled)
    {
        mUnlinkEnabled = enable;
        mUnlinkButton.setEnabled (enable);

        if (enable)
        {
            addChildComponent (mUnlinkButton);
            // The button is shown at once if the pointer is already over the screen; otherwise it
            // waits for the next mouseMove.
            mUnlinkButton.setVisible (isMouseOverOrDragging());
        }
        else
        {
            removeChildComponent (&mUnlinkButton);
            mUnlinkButton.setVisible (false);
        }
    }

    if (enable)
    {
        // setAlwaysOnTop does nothing when the flag is unchanged, so turning it off and on again
        // is what raises the button above screens added since.
        mUnlinkButton.setAlwaysOnTop (false);
        mUnlinkButton.setAlwaysOnTop (true);
    }

    repaint();
}

bool DragAndDropTarget_Screen::isInUnlinkArea (const juce::MouseEvent& e)
{
    // Events forwarded from the button are relative to the button, so they are converted first; a
    // point at (5, 5) on the button tests as (13, 13) here.
    return mUnlinkArea.contains (e.getEventRelativeTo (this).getPosition());
}

void DragAndDropTarget_Screen::mouseMove (const juce::MouseEvent& e)
{
    if (mUnlinkEnabled)
        mUnlinkButton.setVisible (isInUnlinkArea (e));
}

void DragAndDropTarget_Screen::mouseEnter (const juce::MouseEvent& e)
{
    if (mUnlinkEnabled && isInUnlinkArea (e))
        mUnlinkButton.setVisible (true);
}

void DragAndDropTarget_Screen::mouseExit (const juce::MouseEvent& e)
{
    // This runs even when unlinking is disabled. An exit onto the button, which lies inside the
    // area, keeps it shown.
    if (! isInUnlinkArea (e))
        mUnlinkButton.setVisible (false);
}

void DragAndDropTarget_Screen::childrenChanged()
{
    // screens added later must not cover the button
    mUnlinkButton.setAlwaysOnTop (false);
    mUnlinkButton.setAlwaysOnTop (true);
}

void DragAndDropTarget_Screen::paintFrame (juce::Graphics& g)
{
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
    g.setColour (juce::Colour (edgeColour));
    g.drawRect (getLocalBounds(), 1);
}

void DragAndDropTarget_Screen::paint (juce::Graphics& g) { paintFrame (g); }

void DragAndDropTarget_Screen::paintOverChildren (juce::Graphics& g)
{
    // The shade is drawn over the children so that it covers the screen content as well.
    if (mDragOver)
        g.fillAll (juce::Colour (dragShadeColour));
}

void DragAndDropTarget_Screen::resized()
{
    mUnlinkButton.setBounds (8, 8, 30, 30);
    mUnlinkArea = { 0, 0, 120, 120 };
}

bool DragAndDropTarget_Screen::isInterestedInDragSource (const SourceDetails& details)
{
    // Only the source's type is checked here; the description is not validated until the drop.
    return dynamic_cast<DragAndDropSource_Meter*> (details.sourceComponent.get()) != nullptr;
}

void DragAndDropTarget_Screen::itemDragEnter (const SourceDetails&)
{
    mDragOver = true;
    repaint();
}

void DragAndDropTarget_Screen::itemDragMove (const SourceDetails&) {}

void DragAndDropTarget_Screen::itemDragExit (const SourceDetails&)
{
    mDragOver = false;
    repaint();
}

void DragAndDropTarget_Screen::itemDropped (const SourceDetails& details)
{
    // A description that fails to parse is ignored, but the shade flag is still cleared below.
    if (onItemDropped)
        if (const auto entry = DragDropEntry_Meter::fromVar (details.description))
            onItemDropped (*entry);

    mDragOver = false;
}

// Returning true keeps the drag image visible while it is over the screen.
bool DragAndDropTarget_Screen::shouldDrawDragImageWhenOver() { return true; }
