#pragma once

#include "Drak_ScreenInterface.h"
#include "QVTL_TestSwitchPanel.h"

#include "gui_toolkit/QVTL_ConvexButton.h"
#include "gui_toolkit/QVTL_EyeButton.h"
#include "gui_toolkit/QVTL_SettingsButton.h"
#include "hub/gui/meters/QVTL_WidgetBaseDropTargetComponent.h"

/** The metronome screen (type 2): "METRO SCREEN", the clock source buttons (INTERNAL, always
    selected; EXTERNAL, disabled, with a tooltip saying why), the eye that shows or hides the
    editor's meter controls, and a gear with a test-switch panel. It holds no meter slot.

    The eye toggles "SHOW METER CONTROLS" (445, saved with the session) and shows its state: it
    stays on screen, open while the controls show and "off" while they are hidden, so the user can
    always bring them back. The gear and the two source buttons follow 445; "ALWAYS SHOW WIDGET"
    (448) is heard but does not change them.

    Thread contract: message thread only.
*/
class QVTL_MetroScr
    : public Drak_ScreenInterface
    , public QVTL_WidgetBaseDropTargetComponent
{
public:
    using Metro_SettingsPanel = QVTL_TestSwitchPanel;

    static constexpr const char* externalTooltip =
        "Because relationship between channels strongly depends on all devices in the chain (like audio "
        "interface, cables etc.) it is not possible to receive exactly the same results on device as in "
        "DSP chain. That's why it's pointless to show hardware Clock in DSP domain.";

    QVTL_MetroScr (Drak_PluginInstance& processor, int screen);

    void paint (juce::Graphics& g) override;
    void layoutWidgets() override;
    void widgetParamChanged (int index, juce::var value) override;

    const int mScreenIndex;
    QVTL_ConvexButton externalButton, internalButton;
    QVTL_EyeButton eyeButton;
    QVTL_SettingsButton settingsButton;
    Metro_SettingsPanel panel;

private:
    bool controlsShown() const;

    juce::QvParamsManager::NonAutomatableListenerHandle alwaysShowRegistration, showControlsRegistration;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_MetroScr)
};
