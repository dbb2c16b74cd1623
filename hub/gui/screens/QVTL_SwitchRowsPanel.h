#pragma once

#include "QVTL_SettingsPanelFrame.h"

#include "gui_toolkit/QVTL_ParamBinding.h"
#include "gui_toolkit/QVTL_SettingsSwitch.h"

#include <memory>
#include <vector>

/** A settings panel of rows of switches, each bound to one parameter of its screen: the panel of
    the K-meter, loudness, spectrum and correlation screens.

    Look: the card look into the outline (the panel but a 1 px border, corners 5), the title bar
    at (180, 60, w - 360, 40), the labels at x 190. Each switch is 50 px per position and 40 high,
    right-aligned at w - 190, the first at y 110 and each next one 10 below the previous; the card
    (170, 10, w - 340, ...) ends 10 below the last row.

    Each row's switch is bound to its parameter (QVTL_ToggleBinding for a one-position switch,
    which writes 1 lit and 0 unlit and lights for a true value; QVTL_SwitchBinding otherwise,
    which writes its index and shows the value limited to -1..n-1, or the row's own rules).

    Thread contract: message thread only.
*/
class QVTL_SwitchRowsPanel : public QVTL_SettingsPanelFrame
{
public:
    using ToValue = QVTL_SwitchBinding::ToValue;
    using ToIndex = QVTL_SwitchBinding::ToIndex;

    static constexpr int positionWidth = 50, rowHeight = 40, firstRowY = 110, rowGap = 10;

    QVTL_SwitchRowsPanel (Drak_ScreenInterface& owner, Drak_ParamsManager& params, const juce::String& title);
    ~QVTL_SwitchRowsPanel() override;

    /** Appends a row (the switch visible on the panel); rows are laid out in the order added. Rules
        of its own make a switch of any number of positions a QVTL_SwitchBinding. */
    QVTL_SettingsSwitch& addRow (const juce::String& label,
                                 float labelWidthDivisor,
                                 int paramId,
                                 const juce::StringArray& positions,
                                 ToValue toValue = {},
                                 ToIndex toIndex = {});

    /** Every row follows its parameter, in row order, each showing its current value at once.
        Called once the rows are in place. */
    void followParameters();

    QVTL_SettingsSwitch& getSwitch (int row) const { return rowAt (row).control; }
    int getNumRows() const noexcept { return (int) switchRows.size(); }

    void resized() override;

private:
    struct SwitchRow
    {
        explicit SwitchRow (int positions) : control (positions) {}

        QVTL_SettingsSwitch control;
        std::unique_ptr<QVTL_ParamBinding> binding; // goes first: it stops following its switch
    };

    SwitchRow& rowAt (int row) const { return *switchRows[(size_t) row]; }

    std::vector<std::unique_ptr<SwitchRow>> switchRows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_SwitchRowsPanel)
};
