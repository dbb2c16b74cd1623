#pragma once

#include "gui_toolkit/DrakColourPicker.h"
#include "hub/node_link/NodeEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Drak_EditorServices;
class Drak_NodesManager;
class Drak_ParamsManager;

/** One row of the node list: a measuring source (the hub itself or a node) with its colour
    swatch, its name and its channel tabs. A tab dragged onto a meter slot carries the row's node
    entry with the tab's channel role in place of the stereo flag (0 mono, 1 stereo pair, 2 left,
    3 right); Control+Alt (the command keys) on a tab instead releases every meter slot the source
    feeds. A double click renames the source, the swatch recolours it; both go straight to the
    node registry, and the tabs follow when its next list reports the change.

    A row with node id 0 (no node yet) offers no drag and no unbinding. The row's box reads and
    sets the reorder flags and the bound colour.

    Thread contract: message thread only.
*/
class DragAndDropSource_Node
    : public juce::Component
    , public DrakColourPicker::Listener
{
public:
    /** One channel tab: L, the stereo pair, R, or mono. */
    class DraggableChannel : public juce::Component
    {
    public:
        enum Index
        {
            left = 0,
            stereo = 1,
            right = 2,
            mono = 3
        };

        DraggableChannel (int channelIndex, DragAndDropSource_Node& row);
        ~DraggableChannel() override;

        /** The channel role a drag of this tab carries. */
        int getChannelType() const noexcept;

        // the dashes of every tab, and the mark until the row gives it the node's colour
        static constexpr juce::uint32 idleColour = 0xbbdddddd;

        void setTabColour (juce::uint32 argb);
        juce::uint32 getTabColour() const noexcept { return colour; }
        int getChannelIndex() const noexcept { return index; }

        void mouseMove (const juce::MouseEvent&) override {}
        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        const int index;
        DragAndDropSource_Node* row;
        juce::uint32 colour = idleColour;
        juce::Path tabPath, dashedPath, markPath;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraggableChannel)
    };

    static constexpr juce::uint32 boundColour = 0xffbb0000;
    static constexpr juce::uint32 unboundColour = 0xff440000;

    DragAndDropSource_Node (Drak_EditorServices& editor, const juce::NodeEntry& entry);
    ~DragAndDropSource_Node() override;

    /** The registry's entry for this source: stored whole; shown unless the name is being edited. */
    void setNodeEntry (const juce::NodeEntry& entry);
    const juce::NodeEntry& getNodeEntry() const noexcept { return entry; }

    /** The drag description of a tab: the entry with the channel role at the stereo flag. */
    juce::var createDragDescription (int channelType) const;

    /** Releases every meter slot the registry has bound to this source. */
    void unbindFromAllSlots();

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    //==============================================================================
    // What the row's box reads and sets.
    void setReorderable (bool canReorder);
    bool isReorderable() const noexcept { return reorderable; }
    bool isOverGrip() const noexcept { return overGrip; }
    void setBeingDragged (bool isDragged);
    bool isBeingDragged() const noexcept { return beingDragged; }
    void setBoundColour (juce::uint32 argb);
    juce::uint32 getBoundColour() const noexcept { return mBoundColour; }

    /** The text the name label shows (what the box sorts by). */
    juce::String getLabelText() const { return nameLabel.getText(); }

    juce::Label& getNameLabel() noexcept { return nameLabel; }
    DrakColourPicker::ColourSwatchButton& getSwatch() noexcept { return swatch; }
    DraggableChannel& getChannel (int channelIndex) noexcept;
    juce::uint32 getRowColour() const noexcept { return rowColour; }
    juce::Rectangle<int> getGripArea() const noexcept { return gripArea; }
    bool isStereoLayout() const noexcept { return stereoLayout; }

private:
    void applyStereoLayout (bool stereo);
    void rename();
    void setOverGrip (bool isOver);

    DrakColourPicker::ColourSwatchButton swatch;
    juce::uint32 rowColour = juce::NodeEntry::defaultColour;
    Drak_EditorServices& editor;
    Drak_NodesManager* registry;
    Drak_ParamsManager& params;
    juce::NodeEntry entry;
    juce::Label nameLabel;
    bool reorderable = false;
    bool overGrip = false;
    bool beingDragged = false;
    DraggableChannel leftChannel { DraggableChannel::left, *this };
    DraggableChannel stereoChannel { DraggableChannel::stereo, *this };
    DraggableChannel rightChannel { DraggableChannel::right, *this };
    DraggableChannel monoChannel { DraggableChannel::mono, *this };
    juce::Rectangle<int> gripArea;
    juce::Path gripIcon;
    juce::uint32 mBoundColour = unboundColour;
    juce::Path boundMark;
    bool stereoLayout = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragAndDropSource_Node)
};
