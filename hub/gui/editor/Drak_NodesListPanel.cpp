/*
 * Shows the nodes the registry reports, in up to three boxes of draggable rows: the hub's own
 * entry, then stereo and then mono nodes. Each registry callback goes through updateNodeList. It
 * reconciles the kept entry lists by node id, creates or drops boxes, rebuilds rows when
 * membership changes and refreshes rows in place when only their contents change. The panel's
 * resized places the boxes side by side or stacked and sets their column counts. Each box lays its
 * rows out on grid cells and lets a row be dragged by its grip to another cell.
 */
#include "Drak_NodesListPanel.h"

#include "Drak_NodesListViewPort.h"

#include "hub/gui/screens/Drak_EditorServices.h"
#include "hub/node_link/Drak_NodesManager.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <algorithm>
#include <map>

namespace
{
// When an equal share of the width per box, after one boxGap per box, falls below minimumBoxWidth,
// heightForWidth and resized stack the boxes instead of setting them side by side.
constexpr int boxGap = 20;
constexpr int minimumBoxWidth = 130;
} // namespace

//==============================================================================
Drak_NodesListPanel::Drak_GroupComponent::Drak_GroupComponent (Drak_ParamsManager& manager,
                                                               const juce::String& text)
    : params (&manager)
{
    title.setText (text, juce::dontSendNotification);
    title.setFont (juce::Font (11.0f));
    title.setColour (juce::Label::textColourId, juce::Colour (0xff5a6675));
    title.setEditable (false);
    title.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (title);
}

Drak_NodesListPanel::Drak_GroupComponent::~Drak_GroupComponent() { removeAllRows(); }

// At least one line of cells is counted. Example: 5 rows in 2 columns take 3 lines, 135 + 90 * 2 =
// 315 px, and 0 or 1 row takes 135 px.
int Drak_NodesListPanel::Drak_GroupComponent::heightFor (int numRows, int columns)
{
    return 135 + 90 * ((juce::jmax (numRows, 1) - 1) / juce::jmax (columns, 1));
}

// The first 30 px are margins. A box never gets more columns than rows, nor fewer than one, so 3
// rows with room for 5 cells give 3 columns.
int Drak_NodesListPanel::Drak_GroupComponent::columnsFor (int numRows, int availableWidth)
{
    return juce::jmax (1, juce::jmin (numRows, (availableWidth - 30) / cellMinWidth));
}

// Each row gets an empty cell at the same index. The grid sizes the cells and layOut moves the
// rows onto them, so reordering the rows moves them between fixed slots. Listening to the row's
// mouse events lets the box handle grip drags.
void Drak_NodesListPanel::Drak_GroupComponent::addRow (std::unique_ptr<DragAndDropSource_Node> row)
{
    addAndMakeVisible (*row);
    row->addMouseListener (this, false);
    rows.push_back (std::move (row));
    cells.add (new juce::Component());
    updateReorderable();
}

void Drak_NodesListPanel::Drak_GroupComponent::removeAllRows()
{
    // a row being reordered goes with the others: the rest of that drag must find nothing
    draggedRow = nullptr;
    animator.cancelAllAnimations (false);

    for (auto& row : rows)
    {
        row->removeMouseListener (this);
        removeChildComponent (row.get());
    }

    rows.clear();
    cells.clear();
}

// A lone row has nothing to swap with, so it is not offered for reordering.
void Drak_NodesListPanel::Drak_GroupComponent::updateReorderable()
{
    for (auto& row : rows)
        row->setReorderable (rows.size() > 1);
}

void Drak_NodesListPanel::Drak_GroupComponent::layOut (bool animate)
{
    const auto w = getWidth(), h = getHeight();
    // The title takes up to 25 px and shrinks to nothing as the box's height falls to 30.
    const auto titleHeight = juce::jmin (juce::jmax (h - 30, 0), 25);
    title.setBounds (15, 15, w - 30, titleHeight);

    const auto n = (int) rows.size();
    // A column count of 0 lets the box choose its own from its width. Below 31 px it gets no
    // column at all.
    const auto columns = columnCount > 0 ? columnCount : (w < 31 ? 0 : columnsFor (n, w));

    juce::Grid grid;
    using Track = juce::Grid::TrackInfo;
    for (int i = 0; i < columns; ++i)
        grid.templateColumns.add (Track (juce::Grid::Fr (1)));
    grid.autoRows = Track (juce::Grid::Px (cellHeight));
    grid.rowGap = juce::Grid::Px (10);
    grid.columnGap = juce::Grid::Px (10);

    // without a column there is nowhere to put a cell: the cells keep no size
    if (columns > 0)
    {
        for (auto* cell : cells)
            grid.items.add (juce::GridItem (*cell));

        grid.performLayout ({ 15, 15 + titleHeight, w - 30, h - 15 - titleHeight });
    }
    else
    {
        for (auto* cell : cells)
            cell->setBounds ({});
    }

    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto& row = *rows[i];
        const auto target = cells[(int) i]->getBounds();

        // While a drag animates the others, the dragged row stays where the pointer puts it.
        // mouseUp animates it into its cell.
        if (! animate)
            row.setBounds (target);
        else if (&row != draggedRow)
            animator.animateComponent (&row, target, 1.0f, animationMs, false, 1.0, 1.0);
    }
}

void Drak_NodesListPanel::Drak_GroupComponent::sortRows (int mode)
{
    sortMode = mode;

    // unstable on purpose: rows of equal names keep no defined order
    std::sort (rows.begin(),
               rows.end(),
               [mode] (const auto& a, const auto& b)
               {
                   const auto c = a->getLabelText().compare (b->getLabelText());
                   // Mode 1 sorts the names ascending, and any other mode sorts them descending.
                   return mode == 1 ? c < 0 : c > 0;
               });

    layOut (true);
}

void Drak_NodesListPanel::Drak_GroupComponent::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff090a0c),
                                                       0.0f,
                                                       juce::Colour (0xff101215),
                                                       (float) getHeight()));
    g.fillAll();

    g.setColour (juce::Colour (0xff22272c));
    g.drawRect (getLocalBounds(), 1);

    g.setColour (juce::Colour (0xb2000000));
    g.drawLine (0.0f, 1.0f, (float) getWidth(), 1.0f, 1.0f);
}

void Drak_NodesListPanel::Drak_GroupComponent::resized() { layOut (false); }

DragAndDropSource_Node* Drak_NodesListPanel::Drak_GroupComponent::rowOf (const juce::MouseEvent& e) const
{
    for (auto& row : rows)
        if (e.eventComponent == row.get())
            return row.get();

    return nullptr;
}

void Drak_NodesListPanel::Drak_GroupComponent::mouseDown (const juce::MouseEvent& e)
{
    auto* row = rowOf (e);
    // Only a press on a row's grip starts a reorder. toFront keeps the dragged row above its
    // neighbours.
    if (row == nullptr || ! row->isOverGrip())
        return;

    draggedRow = row;
    row->toFront (false);
    row->setBeingDragged (true);
    dragStart = row->getPosition();
}

void Drak_NodesListPanel::Drak_GroupComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedRow == nullptr)
        return;

    draggedRow->setTopLeftPosition (dragStart + e.getOffsetFromDragStart());

    const auto centre = draggedRow->getBounds().getCentre();
    int target = -1;
    // The cell holding the row's centre is the target. If no cell holds it, the row just follows
    // the pointer.
    for (int i = 0; i < cells.size(); ++i)
        if (cells[i]->getBounds().contains (centre))
            target = i;

    const auto current =
        std::find_if (rows.begin(), rows.end(), [this] (const auto& r) { return r.get() == draggedRow; });
    if (target < 0 || current == rows.end() || target == (int) (current - rows.begin()))
        return;

    // the rows between shift by one
    const auto destination = rows.begin() + target;
    // Example: rows A B C D with D dragged to cell 1 become A D B C, and with A dragged to cell 2
    // they become B C A D.
    if (destination < current)
        std::rotate (destination, current, current + 1);
    else
        std::rotate (current, current + 1, destination + 1);

    layOut (true);
    // A manual order ends any name order, so the sort setting goes back to 0.
    params->setNonAutomatableValue (nullptr, Drak_ParamId::chooserSortNodesByName, 0);
}

void Drak_NodesListPanel::Drak_GroupComponent::mouseUp (const juce::MouseEvent&)
{
    if (draggedRow == nullptr)
        return;

    draggedRow->setBeingDragged (false);
    draggedRow = nullptr;
    // With draggedRow cleared, this animation includes the released row and brings it into its
    // cell.
    layOut (true);
}

//==============================================================================
Drak_NodesListPanel::Drak_NodesListPanel (Drak_EditorServices& owner)
    : editor (owner), registry (&owner.getProcessor().getNodesManager())
{
    mainBox = std::make_unique<Drak_GroupComponent> (editor.getParamsManager(), "MAIN SOURCE");
    // The main box holds this one row from the start, for whatever hubEntry holds. updateNodeList
    // later replaces that row's entry.
    mainBox->addRow (std::make_unique<DragAndDropSource_Node> (editor, hubEntry));
    addAndMakeVisible (*mainBox);
    setSize (450, 420);

    // The callback captures this, and the destructor clears it.
    registry->setNodeListCallback ([this] (std::vector<juce::NodeEntry> list)
                                   { updateNodeList (std::move (list)); });
}

Drak_NodesListPanel::~Drak_NodesListPanel() { registry->setNodeListCallback ({}); }

std::vector<Drak_NodesListPanel::Drak_GroupComponent*> Drak_NodesListPanel::getBoxes() const
{
    // Boxes are listed in display order: main, then stereo, then mono, leaving out any box not
    // shown.
    std::vector<Drak_GroupComponent*> boxes { mainBox.get() };
    for (auto* box : { stereoBox.get(), monoBox.get() })
        if (box != nullptr)
            boxes.push_back (box);
    return boxes;
}

bool Drak_NodesListPanel::reconcile (std::vector<juce::NodeEntry>& entries,
                                     const std::vector<juce::NodeEntry>& listed,
                                     bool stereo,
                                     bool& contentChanged)
{
    const auto ofKind = [stereo] (const juce::NodeEntry& e) { return (e.isStereo != 0) == stereo; };

    // Entries are matched by node id. When the list holds an id twice, only its first entry is
    // used.
    std::map<juce::int32, const juce::NodeEntry*> index;
    for (const auto& e : listed)
        index.emplace (e.nodeId, &e);

    bool membershipChanged = false;

    // Kept entries that left the list or changed kind are erased. Entries still listed take the
    // listed contents and set contentChanged, a flag shared across both of the caller's calls.
    // Example: kept ids 3 and 7 with listed ids 7 and 9 end as 7, 9 and return true.
    for (auto it = entries.begin(); it != entries.end();)
    {
        const auto found = index.find (it->nodeId);
        if (found == index.end() || ! ofKind (*found->second))
        {
            it = entries.erase (it);
            membershipChanged = true;
            continue;
        }

        if (*found->second != *it)
        {
            *it = *found->second;
            contentChanged = true;
        }
        ++it;
    }

    // newcomers in the order the registry lists them
    for (const auto& e : listed)
    {
        // Newcomers are appended in list order. The index check skips any later duplicate of an
        // id.
        if (! ofKind (e) || index.at (e.nodeId) != &e)
            continue;

        const auto present = std::any_of (entries.begin(),
                                          entries.end(),
                                          [&e] (const auto& x) { return x.nodeId == e.nodeId; });
        if (! present)
        {
            entries.push_back (e);
            membershipChanged = true;
        }
    }

    return membershipChanged;
}

void Drak_NodesListPanel::rebuildBox (Drak_GroupComponent& box, const std::vector<juce::NodeEntry>& entries)
{
    // Rows are rebuilt in entry order and placed at once, without animation.
    box.removeAllRows();
    for (const auto& e : entries)
        box.addRow (std::make_unique<DragAndDropSource_Node> (editor, e));
    box.layOut (false);
}

void Drak_NodesListPanel::updateNodeList (std::vector<juce::NodeEntry> list)
{
    bool membershipChanged = false;
    const auto listed = ! list.empty();

    if (listed)
    {
        // The first listed entry is the hub itself. It updates the main box's single row and is
        // removed before the rest are split into mono and stereo.
        if (list.front() != hubEntry)
        {
            hubEntry = list.front();
            mainBox->getRow (0).setNodeEntry (hubEntry);
        }

        list.erase (list.begin());

        bool contentChanged = false;
        const auto monoChanged = reconcile (monoEntries, list, false, contentChanged);
        const auto stereoChanged = reconcile (stereoEntries, list, true, contentChanged);
        membershipChanged = monoChanged || stereoChanged;

        for (auto [changed, entries, box, title] :
             { std::make_tuple (monoChanged, &monoEntries, &monoBox, "MONO"),
               std::make_tuple (stereoChanged, &stereoEntries, &stereoBox, "STEREO") })
        {
            if (! changed)
                continue;

            // A box is dropped when its kind has no entries left, and it is created for the kind's
            // first entry.
            if (entries->empty())
            {
                if (*box != nullptr)
                    removeChildComponent (box->get());
                box->reset();
            }
            else if (*box == nullptr)
            {
                *box = std::make_unique<Drak_GroupComponent> (editor.getParamsManager(), title);
                addAndMakeVisible (**box);
            }
        }

        // Both boxes are rebuilt when either box's membership changed.
        if (membershipChanged)
        {
            // boxes show the arrival order; a sort or a manual order is not applied again
            if (monoBox != nullptr)
                rebuildBox (*monoBox, monoEntries);
            if (stereoBox != nullptr)
                rebuildBox (*stereoBox, stereoEntries);
        }

        if (contentChanged)
        {
            for (auto [box, entries] : { std::make_pair (monoBox.get(), &monoEntries),
                                         std::make_pair (stereoBox.get(), &stereoEntries) })
            {
                if (box == nullptr)
                    continue;

                // When membership is unchanged, rows are updated in place by node id, so a sort or
                // a manual order is kept.
                for (int i = 0; i < box->getNumRows(); ++i)
                {
                    auto& row = box->getRow (i);
                    const auto found = std::find_if (entries->begin(),
                                                     entries->end(),
                                                     [&row] (const auto& e)
                                                     { return e.nodeId == row.getNodeEntry().nodeId; });
                    if (found != entries->end())
                        row.setNodeEntry (*found);
                }
            }

            repaint();
        }
    }

    if (membershipChanged || ! listed)
    {
        // If outer->resized() reaches this panel's resized, layoutPending is cleared and the
        // layout does not run twice. Otherwise the layout is run here. An empty list also takes
        // this path, keeping the hub row and the existing boxes.
        layoutPending = true;

        if (auto* outer = findParentComponentOfClass<Drak_NodesListViewPort>())
            outer->resized();

        if (layoutPending)
            resized();
    }

    // Bound marks are recoloured for every non-empty list, whether or not anything changed.
    if (listed)
        colourBoundMarks();
}

void Drak_NodesListPanel::colourBoundMarks()
{
    const auto colour = [this] (const juce::NodeEntry& e)
    {
        return registry->isNodeBound (e.slotIndex, (juce::uint32) e.nodeId)
                   ? DragAndDropSource_Node::boundColour
                   : DragAndDropSource_Node::unboundColour;
    };

    for (auto* box : getBoxes())
        for (int i = 0; i < box->getNumRows(); ++i)
            box->getRow (i).setBoundColour (colour (box->getRow (i).getNodeEntry()));
}

void Drak_NodesListPanel::sortBoxes (int mode)
{
    // The main box is never sorted.
    for (auto* box : { stereoBox.get(), monoBox.get() })
        if (box != nullptr)
            box->sortRows (mode);
}

int Drak_NodesListPanel::heightForWidth (int visibleWidth) const
{
    const auto boxes = getBoxes();
    const auto g = (int) boxes.size();
    // Example: 600 px over three boxes gives (600 - 60) / 3 = 180 per box, which is enough to set
    // them side by side.
    const auto v = (visibleWidth - boxGap * g) / g;

    if (v >= minimumBoxWidth)
    {
        int tallest = 0;
        for (auto* box : boxes)
            tallest = juce::jmax (
                tallest,
                Drak_GroupComponent::heightFor (box->getNumRows(),
                                                Drak_GroupComponent::columnsFor (box->getNumRows(), v)));
        // Side by side, the panel is as tall as its tallest box plus one gap.
        return tallest + boxGap;
    }

    int total = boxGap * g;
    // Stacked, each box is as tall as heightFor gives at the width minus 20 px of margin. Below 51
    // px, where resized gives each box 0 height, only the gaps count.
    if (visibleWidth >= 51)
        for (auto* box : boxes)
            total += Drak_GroupComponent::heightFor (
                box->getNumRows(),
                Drak_GroupComponent::columnsFor (box->getNumRows(), visibleWidth - 20));
    return total;
}

void Drak_NodesListPanel::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff010305)); }

void Drak_NodesListPanel::resized()
{
    const auto boxes = getBoxes();
    const auto g = (int) boxes.size();
    const auto width = getWidth(), height = getHeight();
    const auto v = (width - boxGap * g) / g;

    // recount marks the boxes whose column count this layout changes.
    std::vector<bool> recount (boxes.size(), false);
    const auto setColumns = [&] (Drak_GroupComponent& box, int columns)
    {
        const auto i = (size_t) (std::find (boxes.begin(), boxes.end(), &box) - boxes.begin());
        recount[i] = box.getColumnCount() != columns;
        box.setColumnCount (columns);
    };

    juce::Grid grid;
    using Track = juce::Grid::TrackInfo;
    grid.rowGap = juce::Grid::Px (boxGap);
    grid.columnGap = juce::Grid::Px (boxGap);
    grid.alignItems = juce::Grid::AlignItems::stretch;
    grid.justifyItems = juce::Grid::JustifyItems::stretch;
    grid.alignContent = juce::Grid::AlignContent::stretch;
    grid.justifyContent = juce::Grid::JustifyContent::stretch;
    for (auto* box : boxes)
        grid.items.add (juce::GridItem (*box));

    if (v < minimumBoxWidth)
    {
        // stacked, one box per row
        grid.templateColumns.add (Track (juce::Grid::Px (width - 20)));
        for (auto* box : boxes)
        {
            const auto h = width - 20 < 31
                               ? 0
                               : Drak_GroupComponent::heightFor (
                                   box->getNumRows(),
                                   Drak_GroupComponent::columnsFor (box->getNumRows(), width - 20));
            grid.templateRows.add (Track (juce::Grid::Px (h)));
        }

        // Stacked boxes choose their own column count again. The main box's count is never set
        // here.
        for (auto* box : { monoBox.get(), stereoBox.get() })
            if (box != nullptr)
                setColumns (*box, 0);
    }
    else
    {
        // side by side, each box as wide as the columns of cells it needs
        std::vector<int> units;
        for (auto* box : boxes)
            units.push_back (Drak_GroupComponent::columnsFor (box->getNumRows(), v));

        int sum = 0;
        for (auto k : units)
            sum += k;
        // q is the number of pixels per column of cells. Example: if columnsFor gives 1, 2 and 1
        // at width 600, q = 540 / 4 = 135, and the boxes get 135, 270 and 135 px. With the two 20
        // px gaps that fills the 580 px layout area.
        const auto q = (double) (width - boxGap * g) / sum;

        for (size_t i = 0; i < boxes.size(); ++i)
        {
            grid.templateColumns.add (Track (juce::Grid::Px (juce::roundToInt (units[i] * q))));
            // The main box keeps its own column setting.
            if (boxes[i] != mainBox.get())
                setColumns (*boxes[i], units[i]);
        }
        grid.templateRows.add (Track (juce::Grid::Px (height - 20)));
    }

    std::vector<juce::Rectangle<int>> before;
    for (auto* box : boxes)
        before.push_back (box->getBounds());

    grid.performLayout ({ 10, 10, width - 20, height - 20 });

    // a box that kept its size lays out its new column count itself
    for (size_t i = 0; i < boxes.size(); ++i)
        if (recount[i] && boxes[i]->getBounds().getWidth() == before[i].getWidth()
            && boxes[i]->getBounds().getHeight() == before[i].getHeight())
            boxes[i]->layOut (false);

    // Clearing the flag tells updateNodeList that the layout has run.
    layoutPending = false;
}
