#pragma once

#include "Drak_EditorServices.h"
#include "Drak_ScreenInterface.h"
#include "QVTL_ColourParamSwatch.h"
#include "QVTL_ScreenModeButtons.h"
#include "QVTL_SettingsPanelFrame.h"
#include "QVTL_SettingsTab.h"

#include "gui_toolkit/QVTL_SettingsSwitch.h"
#include "hub/gui/meters/DragAndDropTarget_Meter.h"
#include "hub/gui/meters/QVTL_DorroughComponent.h"

/** The LED-bar meter screen (type 15) of one side: the LED-bar meter, five buttons choosing its
    type ("40A", "40B", "40C", "280-D", "280-E") and the settings tab that slides in the panel with
    the type and the meter's colour.

    The whole screen is the drop target of the side's LED-bar slot (443 or 444); its name and
    colour parameters (360/361, 362/363) are the meter's own, which the unit shows, so binding a
    node names and colours the meter after it. The meter follows the slot and the type by itself.

    Thread contract: message thread only.
*/
class QVTL_DorrScr
    : public Drak_ScreenInterface
    , public DragAndDropTarget_Meter
{
public:
    static constexpr int numTypes = 5;

    /** The LED-bar settings: "Type" (a five-position switch writing 0..4, -1 when nothing is
        selected) and "Colour" (a swatch that opens the editor's picker and writes the picked RGB
        to the side's colour parameter). Both follow their parameters from wherever they change.

        Layout for the panel's size w x h: the switch (w - 440, 110, 250, 40); the swatch
        50 x 40, 10 px below the switch with its right edge 10 px inside the title bar's; the card
        (170, 10, w - 340) down to 10 px below the swatch; the title bar (180, 60, w - 360, 40).

        Thread contract: message thread only.
    */
    class SettingsPanel : public QVTL_SettingsPanelFrame
    {
    public:
        /** The meter's colour, written to the side's colour parameter. */
        using ColourSwatchButton = QVTL_ColourParamSwatch;

        SettingsPanel (QVTL_DorrScr& screen, Drak_EditorServices& editor);

        void resized() override;

        QVTL_SettingsSwitch typeSwitch { numTypes };
        ColourSwatchButton colourSwatch;

    private:
        QVTL_SwitchBinding typeBinding;
        Drak_EditorServices& editor;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
    };

    QVTL_DorrScr (Drak_EditorServices& editor, int side);
    ~QVTL_DorrScr() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parameterHook (int index, const juce::var& value) override;

    const bool rightSide;
    const int nameId, colourId, typeId;
    QVTL_DorroughComponent meter;
    static constexpr int typeRadioGroup = 555;
    QVTL_ScreenModeButtons typeButtons { { "40A", "40B", "40C", "280-D", "280-E" }, typeRadioGroup };
    juce::QvVBlankComponentAnimator animator;
    SettingsPanel panel;
    QVTL_SettingsTab tab { *this, panel, animator };

private:
    juce::QvParamsManager::NonAutomatableListenerHandle typeRegistration;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_DorrScr)
};
