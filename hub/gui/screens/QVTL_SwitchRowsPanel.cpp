#include "QVTL_SwitchRowsPanel.h"

#include "hub/processor/Drak_ParamsManager.h"

QVTL_SwitchRowsPanel::SwitchRow::SwitchRow (int positions, int id, ToValue write, ToIndex read)
    : control (positions)
    , paramId (id)
    , toValue (write ? std::move (write) : ToValue (writtenByDefault))
    , toIndex (read ? std::move (read) : ToIndex (shownByDefault))
{
}

QVTL_SwitchRowsPanel::QVTL_SwitchRowsPanel (Drak_ScreenInterface& screen,
                                            Drak_ParamsManager& manager,
                                            const juce::String& titleText)
    : QVTL_SettingsPanelFrame (screen, &manager, Look::cardInOutline)
{
    title = titleText;
}

QVTL_SwitchRowsPanel::~QVTL_SwitchRowsPanel() { registrations.clear(); }

juce::var QVTL_SwitchRowsPanel::writtenByDefault (const QVTL_SettingsSwitch& s)
{
    if (s.getNumPositions() < 2)
        return s.getSelectedIndex() == 0 ? 1 : 0;

    return s.getSelectedIndex();
}

std::optional<int> QVTL_SwitchRowsPanel::shownByDefault (const juce::var& value, const QVTL_SettingsSwitch& s)
{
    if (s.getNumPositions() < 2)
        return (bool) value ? 0 : -1;

    return juce::jlimit (-1, s.getNumPositions() - 1, (int) value);
}

QVTL_SettingsSwitch& QVTL_SwitchRowsPanel::addRow (const juce::String& label,
                                                   float labelWidthDivisor,
                                                   int paramId,
                                                   const juce::StringArray& positions,
                                                   ToValue toValue,
                                                   ToIndex toIndex)
{
    switchRows.push_back (
        std::make_unique<SwitchRow> (positions.size(), paramId, std::move (toValue), std::move (toIndex)));
    auto& row = *switchRows.back();

    row.control.setLabels (positions);
    row.control.onChange = [this, &row]
    { params->setNonAutomatableValue (this, row.paramId, row.toValue (row.control)); };
    addAndMakeVisible (row.control);
    rows.push_back ({ label, &row.control, labelWidthDivisor });
    return row.control;
}

void QVTL_SwitchRowsPanel::followParameters()
{
    for (const auto& row : switchRows)
        registrations.push_back (params->addNonAutomatableParamListener (this, row->paramId));
}

void QVTL_SwitchRowsPanel::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    for (const auto& row : switchRows)
    {
        if (row->paramId != index)
            continue;

        if (const auto shown = row->toIndex (value, row->control))
            row->control.showSelection (*shown);
    }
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
        const auto width = positionWidth * row->control.getNumPositions();
        row->control.setBounds (w - 190 - width, y, width, rowHeight);
        y = row->control.getBottom() + rowGap;
    }

    // the card ends 10 below the last row
    const auto cardY = 10.0f;
    card = { 170.0f, cardY, (float) w - 340.0f, (float) (int) ((float) y - cardY) };
}
