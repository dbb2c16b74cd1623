#pragma once

#include "QVTL_SettingsPanelFrame.h"

#include "gui_toolkit/QVTL_SettingsSwitch.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/** A settings panel of rows of switches, each bound to one parameter of its screen: the panel of
    the loudness, spectrum and correlation screens.

    Look: the card look into the outline (the panel but a 1 px border, corners 5), the title bar
    at (180, 60, w - 360, 40), the labels at x 190. Each switch is 50 px per position and 40 high,
    right-aligned at w - 190, the first at y 110 and each next one 10 below the previous; the card
    (170, 10, w - 340, ...) ends 10 below the last row.

    A switch change writes its parameter through the screen's manager, skipping the panel's own
    listener; a change of the parameter from anywhere sets the switch's selection without calling
    it back. By default a one-position switch writes 1 lit and 0 unlit and lights for a true value;
    a switch of more positions writes its index and shows the value limited to -1..n-1. A row may
    give its own rules (a value the row cannot show leaves the switch as it is).

    Thread contract: message thread only.
*/
class QVTL_SwitchRowsPanel : public QVTL_SettingsPanelFrame
{
public:
    /** The value the switch's selection writes. */
    using ToValue = std::function<juce::var (const QVTL_SettingsSwitch&)>;
    /** The selection a parameter value shows; nothing leaves the switch as it is. */
    using ToIndex = std::function<std::optional<int> (const juce::var&, const QVTL_SettingsSwitch&)>;

    static constexpr int positionWidth = 50, rowHeight = 40, firstRowY = 110, rowGap = 10;

    QVTL_SwitchRowsPanel (Drak_ScreenInterface& owner, Drak_ParamsManager& params, const juce::String& title);
    ~QVTL_SwitchRowsPanel() override;

    /** Appends a row (the switch visible on the panel); rows are laid out in the order added. */
    QVTL_SettingsSwitch& addRow (const juce::String& label,
                                 float labelWidthDivisor,
                                 int paramId,
                                 const juce::StringArray& positions,
                                 ToValue toValue = {},
                                 ToIndex toIndex = {});

    /** Registers the panel for every row's parameter, in row order, each delivering its current
        value at once. Called once the rows are in place. */
    void followParameters();

    QVTL_SettingsSwitch& getSwitch (int row) const { return rowAt (row).control; }
    int getNumRows() const noexcept { return (int) switchRows.size(); }

    static juce::var writtenByDefault (const QVTL_SettingsSwitch& s);
    static std::optional<int> shownByDefault (const juce::var& value, const QVTL_SettingsSwitch& s);

    void resized() override;
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;

private:
    struct SwitchRow
    {
        SwitchRow (int positions, int id, ToValue write, ToIndex read);

        QVTL_SettingsSwitch control;
        const int paramId;
        const ToValue toValue;
        const ToIndex toIndex;
    };

    SwitchRow& rowAt (int row) const { return *switchRows[(size_t) row]; }

    std::vector<std::unique_ptr<SwitchRow>> switchRows;
    std::vector<juce::QvParamsManager::NonAutomatableListenerHandle> registrations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_SwitchRowsPanel)
};
