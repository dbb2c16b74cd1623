/*
 * Builds a settings panel of switch rows, each row owning its switch and the binding that ties the
 * switch to one parameter. addRow creates the row, shows the switch and appends a (label, switch,
 * divisor) entry to the frame's rows. followParameters then lets every binding follow its
 * parameter. resized stacks the switches right-aligned from the top and stretches the card to end
 * below the last row.
 */
#include "QVTL_SwitchRowsPanel.h"

#include "hub/processor/Drak_ParamsManager.h"

QVTL_SwitchRowsPanel::QVTL_SwitchRowsPanel (Drak_ScreenInterface& screen,
                                            Drak_ParamsManager& manager,
                                            const juce::String& titleText)
    : QVTL_SettingsPanelFrame (screen, &manager, Look::cardInOutline)
{
    title = titleText;
}

QVTL_SwitchRowsPanel::~QVTL_SwitchRowsPanel() = default;

QVTL_SettingsSwitch& QVTL_SwitchRowsPanel::addRow (const juce::String& label,
                                                   float labelWidthDivisor,
                                                   int paramId,
                                                   const juce::StringArray& positions,
                                                   ToValue toValue,
                                                   ToIndex toIndex)
{
    // Each row is a separate heap object, so the address of its switch stays fixed when switchRows
    // grows; the rows entry appended below keeps that pointer.
    switchRows.push_back (std::make_unique<SwitchRow> (positions.size()));
    auto& row = *switchRows.back();

    row.control.setLabels (positions);
    // A toggle binding is chosen only for zero or one positions with neither conversion given:
    // {"ok"} gets a toggle, while {"A", "B"}, or {"ok"} with a toValue, gets a switch binding.
    if (positions.size() < 2 && ! toValue && ! toIndex)
        row.binding = std::make_unique<QVTL_ToggleBinding> (row.control, *params, paramId);
    else
        row.binding = std::make_unique<QVTL_SwitchBinding> (row.control,
                                                            *params,
                                                            paramId,
                                                            std::move (toValue),
                                                            std::move (toIndex));

    addAndMakeVisible (row.control);
    rows.push_back ({ label, &row.control, labelWidthDivisor });
    return row.control;
}

void QVTL_SwitchRowsPanel::followParameters()
{
    for (auto& row : switchRows)
        row->binding->follow();
}

void QVTL_SwitchRowsPanel::resized()
{
    const auto w = getWidth();

    outlineThickness = 1.0f;
    cornerSize = 5.0f;
    rebuildOutline();
    titleBar = { 180.0f, 60.0f, (float) w - 360.0f, 40.0f };
    labelColumn = 190.0f;

    auto y = firstRowY;
    for (const auto& row : switchRows)
    {
        // The width follows the number of positions: 3 positions give 150 px, placed at x 660 on a
        // 1000-wide panel, so the right edge lands at 810.
        const auto width = positionWidth * row->control.getNumPositions();
        row->control.setBounds (w - 190 - width, y, width, rowHeight);
        // The first row spans y 110 to 150, so the next one starts at 160.
        y = row->control.getBottom() + rowGap;
    }

    // the card ends 10 below the last row
    const auto cardY = 10.0f;
    // After the loop y is the last bottom plus 10, so with two rows y is 210 and the card spans y
    // 10 to 210. With no rows it is 100 high.
    card = { 170.0f, cardY, (float) w - 340.0f, (float) (int) ((float) y - cardY) };
}
