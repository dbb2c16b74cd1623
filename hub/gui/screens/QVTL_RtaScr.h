#pragma once

#include "Drak_ScreenInterface.h"
#include "QVTL_SettingsTab.h"
#include "QVTL_SwitchRowsPanel.h"

#include "gui_toolkit/QvVBlankComponentAnimator.h"
#include "hub/gui/meters/DragAndDropTarget_Meter.h"
#include "hub/gui/meters/QVTL_RtaComponent.h"

/** The spectrum screen of one side (type 9): the 30-band spectrum on the dark screen, and a
    settings tab that slides in the panel with the scale range, the standard colours and the peak
    markers. It is also the side's spectrum meter slot.

    Thread contract: message thread only.
*/
class QVTL_RtaScr
    : public Drak_ScreenInterface
    , public DragAndDropTarget_Meter
    , public juce::ActionListener
{
public:
    /** "Return rate [dB/s]" (the scale's range, written as the 9-byte block of its marks),
        "Use standard colors" and "Show peaks". */
    class RTA_SettingsPanel : public QVTL_SwitchRowsPanel
    {
    public:
        explicit RTA_SettingsPanel (QVTL_RtaScr& owner);

        /** The marks of choice 0 ("96"; also any choice below 0), 1 ("48") or 2 ("24"): 0 dB down
            to the range in eight equal steps, as signed bytes. */
        static juce::var scaleMarksOf (int choice);
        /** The choice a 9-byte block shows by its last mark; nothing for any other value. */
        static std::optional<int> choiceOfScaleMarks (const juce::var& value);

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RTA_SettingsPanel)
    };

    QVTL_RtaScr (Drak_PluginInstance& processor, int side);
    ~QVTL_RtaScr() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** The drop target's own move handling does not run here. */
    void mouseMove (const juce::MouseEvent&) override {}
    void actionListenerCallback (const juce::String&) override {}

    const int side;

    juce::QvVBlankComponentAnimator animator;
    QVTL_RtaComponent spectrum;
    RTA_SettingsPanel panel { *this };
    QVTL_SettingsTab tab { *this, panel, animator };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_RtaScr)
};
