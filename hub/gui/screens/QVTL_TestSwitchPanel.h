#pragma once

#include "QVTL_SettingsPanelFrame.h"

#include "gui_toolkit/QVTL_BackButton.h"
#include "gui_toolkit/QVTL_SettingsButton.h"
#include "gui_toolkit/QVTL_SettingsSwitch.h"

/** The settings panel of the screens that show no meter (intro, metronome, message, service):
    a back button left of the card and one two-position test switch "A" / "B" that writes
    nothing; its position lives as long as the panel.

    Layout for the panel's size w x h: back button (120, 10, 40, 40); card from the back button's
    right edge + 10 to 170 px from the right and 10 px from top and bottom; title bar inside the
    card by 10, 40 high; the switch (100 x 40) 10 px inside the card's right edge, 10 px below the
    title bar. The row label starts at the title bar's x (180) or at the label column (190).

    Thread contract: message thread only.
*/
class QVTL_TestSwitchPanel : public QVTL_SettingsPanelFrame
{
public:
    static constexpr float margin = 10.0f;

    QVTL_TestSwitchPanel (Drak_ScreenInterface& owner,
                          Drak_ParamsManager* params,
                          Look look,
                          const juce::String& title,
                          const juce::String& rowLabel);

    /** The gear arrangement: the button's click opens the panel; the button becomes a visible
        child of the screen and the panel a hidden one, screen and panel stay on top of their
        siblings, and the screen hears the mouse over both. */
    void attachTo (juce::Component& screen, QVTL_SettingsButton& gear);

    /** The gear's place: (w - 81, 400, 64, 64) for the screen's width w. */
    static juce::Rectangle<int> gearBounds (int screenWidth) noexcept
    {
        return { screenWidth - 81, 400, 64, 64 };
    }

    void resized() override;

    QVTL_BackButton backButton;
    QVTL_SettingsSwitch testSwitch { 2 };

    /** The row label starts at the title bar's x; otherwise at the label column 190. */
    bool labelAtTitleBar = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_TestSwitchPanel)
};
