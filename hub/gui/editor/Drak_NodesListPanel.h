#pragma once

#include "DragAndDropSource_Node.h"

#include "hub/node_link/NodeEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class Drak_EditorServices;
class Drak_NodesManager;
class Drak_ParamsManager;

/** The node list's content: the hub's row in "MAIN SOURCE", and the nodes the registry lists in
    "STEREO" and "MONO", each box present only while it has a node. It is the drag container the
    rows' channel tabs drag from.

    It takes the registry's list every second (installed as the registry's node-list receiver,
    removed when it goes): an unchanged list only recolours the rows' bound marks, a changed label,
    colour or stereo-free change updates the rows in place, and a node that comes, goes or changes
    between mono and stereo rebuilds both boxes in the order the nodes arrived (a sort or a manual
    order is not applied again).

    Thread contract: message thread only; the registry calls the receiver there, under its segment
    lock held shared, and installs or removes it under that lock held exclusively.
*/
class Drak_NodesListPanel
    : public juce::Component
    , public juce::DragAndDropContainer
{
public:
    /** One box of rows, laid out as a grid of 80 px high cells; a row dragged by its grip moves
        to the cell under its centre. */
    class Drak_GroupComponent : public juce::Component
    {
    public:
        static constexpr int cellHeight = 80;
        static constexpr int cellMinWidth = 110;
        static constexpr int animationMs = 200;

        Drak_GroupComponent (Drak_ParamsManager& params, const juce::String& title);
        ~Drak_GroupComponent() override;

        void addRow (std::unique_ptr<DragAndDropSource_Node> row);
        void removeAllRows();
        void layOut (bool animate);

        /** Sorts the rows by their names (1 ascending, any other mode descending) and moves them
            to their cells. */
        void sortRows (int mode);

        /** The box's height for n rows in c columns; its columns for an available width. */
        static int heightFor (int numRows, int columns);
        static int columnsFor (int numRows, int availableWidth);

        void setSortMode (int mode) noexcept { sortMode = mode; }
        int getSortMode() const noexcept { return sortMode; }
        void setColumnCount (int columns) noexcept { columnCount = columns; }
        int getColumnCount() const noexcept { return columnCount; }

        int getNumRows() const noexcept { return (int) rows.size(); }
        DragAndDropSource_Node& getRow (int index) const { return *rows[(size_t) index]; }
        juce::Component& getCell (int index) const { return *cells[index]; }
        DragAndDropSource_Node* getDraggedRow() const noexcept { return draggedRow; }
        juce::Label& getTitle() noexcept { return title; }
        juce::ComponentAnimator& getAnimator() noexcept { return animator; }

        void paint (juce::Graphics& g) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

    private:
        DragAndDropSource_Node* rowOf (const juce::MouseEvent& e) const;
        void updateReorderable();

        Drak_ParamsManager* params;
        juce::Label title;
        std::vector<std::unique_ptr<DragAndDropSource_Node>> rows;
        juce::OwnedArray<juce::Component> cells;
        DragAndDropSource_Node* draggedRow = nullptr;
        juce::Point<int> dragStart;
        juce::ComponentAnimator animator;
        int sortMode = 0;
        int columnCount = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Drak_GroupComponent)
    };

    explicit Drak_NodesListPanel (Drak_EditorServices& editor);
    ~Drak_NodesListPanel() override;

    /** The registry's node list: the hub first, then every live node. */
    void updateNodeList (std::vector<juce::NodeEntry> list);

    /** Sorts the stereo and the mono box by name (the main box is never sorted). */
    void sortBoxes (int mode);

    /** The boxes in layout order: main, stereo (if present), mono (if present). */
    std::vector<Drak_GroupComponent*> getBoxes() const;

    /** The panel's height at a visible width: the tallest box side by side, else the boxes stacked. */
    int heightForWidth (int visibleWidth) const;

    Drak_GroupComponent& getMainBox() noexcept { return *mainBox; }
    Drak_GroupComponent* getStereoBox() const noexcept { return stereoBox.get(); }
    Drak_GroupComponent* getMonoBox() const noexcept { return monoBox.get(); }
    const std::vector<juce::NodeEntry>& getMonoEntries() const noexcept { return monoEntries; }
    const std::vector<juce::NodeEntry>& getStereoEntries() const noexcept { return stereoEntries; }
    bool isLayoutPending() const noexcept { return layoutPending; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** Brings the entries of one kind in line with the list; returns whether nodes came or went. */
    bool reconcile (std::vector<juce::NodeEntry>& entries,
                    const std::vector<juce::NodeEntry>& listed,
                    bool stereo,
                    bool& contentChanged);
    void rebuildBox (Drak_GroupComponent& box, const std::vector<juce::NodeEntry>& entries);
    void colourBoundMarks();

    Drak_EditorServices& editor;
    Drak_NodesManager* registry;
    std::unique_ptr<Drak_GroupComponent> mainBox, monoBox, stereoBox;
    juce::NodeEntry hubEntry;
    std::vector<juce::NodeEntry> monoEntries, stereoEntries;
    bool layoutPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Drak_NodesListPanel)
};
