#pragma once

#include "CloseButton.h"
#include "DragDropEntry_Meter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A whole screen view as the target of a meter-type tile, and the unlink button in its top-left
    corner.

    It takes drags from meter-type tiles only, and reports a drop whose description is a valid
    DragDropEntry_Meter through onItemDropped; the screen is shaded while a tile is over it. The
    unlink button (30 x 30 at (8, 8)) is a child only while unlinking is enabled and shows while
    the pointer is in the top-left 120 x 120; its click reports through onItemUnlink.

    Thread contract: message thread only.
*/
class DragAndDropTarget_Screen
    : public juce::Component
    , public juce::DragAndDropTarget
{
public:
    static constexpr juce::uint32 edgeColour = 0xff808080;
    static constexpr juce::uint32 dragShadeColour = 0x55000000;

    DragAndDropTarget_Screen();
    ~DragAndDropTarget_Screen() override;

    void setUnlinkEnabled (bool enable);
    bool isUnlinkEnabled() const noexcept { return mUnlinkEnabled; }
    bool isDragOver() const noexcept { return mDragOver; }
    CloseButton& getUnlinkButton() noexcept { return mUnlinkButton; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void childrenChanged() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override;

    std::function<void (DragDropEntry_Meter)> onItemDropped = [] (DragDropEntry_Meter) {};
    std::function<void()> onItemUnlink = [] {};

protected:
    /** The background and edge that every screen view paints under its screen. */
    void paintFrame (juce::Graphics& g);

    bool isInUnlinkArea (const juce::MouseEvent& e);

    CloseButton mUnlinkButton;
    juce::Rectangle<int> mUnlinkArea;
    bool mDragOver = false;
    bool mUnlinkEnabled = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragAndDropTarget_Screen)
};
