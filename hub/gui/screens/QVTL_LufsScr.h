#pragma once

#include "Drak_ScreenInterface.h"
#include "QVTL_SettingsTab.h"
#include "QVTL_SwitchRowsPanel.h"

#include "gui_toolkit/QVTL_ConvexButton.h"
#include "gui_toolkit/QvVBlankComponentAnimator.h"
#include "hub/gui/meters/DragAndDropTarget_Meter.h"
#include "hub/gui/meters/QVTL_LufsBasicComponent.h"
#include "hub/gui/meters/QVTL_LufsButtons.h"
#include "hub/gui/meters/QVTL_LufsComponent.h"
#include "hub/gui/meters/QVTL_LufsPropertySlider.h"
#include "hub/gui/meters/QVTL_ToolTipWindow_LAF.h"

#include <array>

/** The loudness screen of one side (0 left, 1 right), for the four loudness types: 5 and 7 show
    the loudness bars with the three readouts below them, 6 and 8 the readouts large. It is also
    the side's loudness meter slot: a node dropped anywhere on it is measured here.

    Above the meter: the property field and button (the target and limits, or the measurement
    time), the transport (PLAY / END, PAUSE, AUTO) and the reset button. The transport state is a
    parameter that the hub and the unit share: 0 ready and 1 stopped show PLAY, 2 playing shows
    END and PAUSE, 3 paused blinks PAUSE; a measurement started from stopped starts from empty
    readouts. Pressing a readout resets it (the integrated one first clears a warning).

    The screen view gives it the type it shows (showTypeInPlace) after building it and whenever
    the side's loudness variant changes; mScreenType stays 7 for every variant.

    Thread contract: message thread only.
*/
class QVTL_LufsScr
    : public Drak_ScreenInterface
    , public DragAndDropTarget_Meter
    , public juce::ActionListener
{
public:
    /** Unit, EBU scale, relative values, LRA integration time and held warnings of the side. */
    class SettingsPanel : public QVTL_SwitchRowsPanel
    {
    public:
        explicit SettingsPanel (QVTL_LufsScr& owner);

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
    };

    static constexpr int playWideWidth = 132, playNarrowWidth = 60;

    QVTL_LufsScr (Drak_PluginInstance& processor, int side);
    ~QVTL_LufsScr() override;

    /** Shows loudness type t (5..8); a new type lays the screen out again. */
    void setLufsScreenType (int t);

    /** Every loudness type, through setLufsScreenType; no other type. */
    bool showTypeInPlace (int type) override;

    /** The LRA integration time of the stored choice: 0 is 5 s, 1 is 20 s, anything else 45 s. */
    static int integrationTimeMsOf (int choice) noexcept;

    void parameterHook (int index, const juce::var& value) override;
    /** The screen's background: the view shows screens opaque, and types 6 and 8 hide the meter
        that covers it in 5 and 7. */
    void paint (juce::Graphics& g) override;
    void resized() override;
    /** The drop target's move; while the tab is not shown, a move also counts as the pointer
        entering the drop target. */
    void mouseMove (const juce::MouseEvent& e) override;
    void actionListenerCallback (const juce::String&) override {}

    //==============================================================================
    const int side;
    int mLufsScreenType = 5;

    int getTransportState() const noexcept { return transportState; }
    int getIntegrationTimeMs() const noexcept { return integrationTimeMs; }
    bool clearsWarnings() const noexcept { return clearWarnings; }

    juce::QvVBlankComponentAnimator animator;
    QVTL_LufsPropertySlider propertySlider;
    QVTL_LufsPropertyButton propertyButton;
    QVTL_ConvexButton playButton, autoButton;
    QVTL_LufsPauseButton pauseButton { "PAUSE" };
    QVTL_LufsResetButton resetButton;
    juce::Label resetCaption;
    QVTL_LufsBasicComponent integratedGroup, shortTermGroup, rangeGroup;
    QVTL_LufsComponent display;
    SettingsPanel panel { *this };
    QVTL_SettingsTab tab { *this, panel, animator };

private:
    struct Ids
    {
        int transport, autoPlay, unit, ebuScale, relative, warningColour, integrationTime, holdWarnings,
            reset, truePeakReset, momentaryReset;
    };

    void setUpReadouts();
    void setUpPropertyControls();
    void setUpResetCaption();
    void setUpButtons();
    void addControls();
    void listenToParameters();

    void applyTransport (int state);
    void setPlayWidth (int width);
    void pressIntegrated();

    const Ids ids;
    int transportState = 0;
    int integrationTimeMs = 5000;
    bool clearWarnings = true;

    QVTL_ToolTipWindow_LAF tooltipLook;
    juce::TooltipWindow tooltipWindow { this, 300 };

    std::vector<juce::QvParamsManager::NonAutomatableListenerHandle> registrations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_LufsScr)
};
