#pragma once

#include "Drak_EditorServices.h"
#include "Drak_ScreenInterface.h"
#include "QVTL_SettingsPanelFrame.h"
#include "QVTL_SettingsTab.h"

#include "gui_toolkit/QVTL_ConvexButton.h"
#include "gui_toolkit/QVTL_PanelColourSwatch.h"
#include "gui_toolkit/QVTL_ParamBinding.h"
#include "gui_toolkit/QVTL_SettingsSwitch.h"
#include "gui_toolkit/QVTL_SettingsTextEditor.h"
#include "hub/gui/meters/QVTL_LevelsComponent.h"
#include "hub/gui/meters/QvMeterRefresh.h"
#include "hub/node_link/NodeEntry.h"

#include <array>
#include <memory>
#include <vector>

class Drak_NodesManager;

/** The levels screen (type 4) of one side: eight level bars, each the drop target of its own slot
    (407-414 left, 415-422 right), reading the hub's own level measurement when the hub is bound to
    it and its node's otherwise; a "RESET ALL CLIPS" button that fades in while the pointer is
    within 70 px of it (hidden while transparent, so it takes no click unseen); and the settings
    tab that slides in the panel with the scale, the meter type and the track names and colours.

    While visible it refreshes the bars once per display frame (refresh, which tests call
    directly); hidden, it reads nothing. The scale follows the side's last scale label (104 or
    144), whatever writes it.

    Thread contract: message thread only.
*/
class QVTL_LevelsScr
    : public Drak_ScreenInterface
    , public juce::Component
    , public juce::QvParamsManager::NonAutomatableParamListener
    , private juce::ActionListener
{
public:
    static constexpr int numTracks = QVTL_LevelsComponent::numSlots;
    /** How near the pointer brings the reset button in. */
    static constexpr int resetReach = 70;

    /** The parameters of one track (bar) of a side. */
    struct TrackIds
    {
        int slot, name, colour, scaleLabel, rms;

        static TrackIds of (int side, int track) noexcept;
    };

    /** The levels settings: "Meter scale on dB" (21, 42, 84: the side's eight scale labels),
        "Vertical meter type" (peak, RMS: the side's eight RMS flags), and per track a name row
        (editable while a node is bound to the bar) and a colour swatch that recolours the bound
        node through the registry.

        Layout for the panel's size w x h: the scale switch (w - 240, 109, 150, 40), the type
        switch below it, 9 apart; then eight columns from x 90, (w - 215) / 8 wide (rounded) and 5
        apart, each a name row 70 px below the type switch and a swatch 4 px below its name row;
        the card (70, 10, w - 140) down to 10 px below the swatches; the title bar
        (80, 60, w - 160, 40).

        Thread contract: message thread only.
    */
    class LEVEL_SettingsPanel : public QVTL_SettingsPanelFrame
    {
    public:
        /** A track's colour: a picked colour goes to the node bound to the track, through the
            registry, which passes it on to every parameter that follows that node. */
        class ColourSwatchButton : public QVTL_PanelColourSwatch
        {
        public:
            ColourSwatchButton (Drak_NodesManager& registry, const juce::NodeEntry& trackEntry);

        private:
            Drak_NodesManager& registry;
            const juce::NodeEntry& entry;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourSwatchButton)
        };

        static constexpr const char* tracksLabel = "Track Names & colours:";

        LEVEL_SettingsPanel (QVTL_LevelsScr& screen, Drak_EditorServices& editor);
        ~LEVEL_SettingsPanel() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** The eight scale labels (dB, track 1 first) of a choice: 0 "21", 1 "42", anything else
            "84". */
        static std::array<int, numTracks> scaleLabelsFor (int choice) noexcept;

        QVTL_SettingsSwitch scaleSwitch { 3 }, typeSwitch { 2 };
        std::array<std::unique_ptr<QVTL_SettingsTextEditor>, numTracks> nameRows;
        std::array<std::unique_ptr<ColourSwatchButton>, numTracks> swatches;
        std::array<juce::NodeEntry, numTracks> entries; // each track's bound node, as its slot holds it

    private:
        void bindTrack (int track);
        void showScaleBottom (const juce::var& value);
        void writeScaleLabels();

        QVTL_LevelsScr& screen;
        Drak_EditorServices& editor;
        std::array<TrackIds, numTracks> tracks;
        QVTL_SwitchBinding typeBinding; // to track 1's RMS flag; it writes all eight
        QVTL_ParamBinding scaleBinding; // to the last scale label; it writes all eight
        // each track's name, colour and slot, in that order
        std::vector<std::unique_ptr<QVTL_ParamBinding>> trackBindings;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LEVEL_SettingsPanel)
    };

    QVTL_LevelsScr (Drak_EditorServices& editor, int side);
    ~QVTL_LevelsScr() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;

    /** The display-frame step: every bar reads its source and shows its record. */
    void refresh();

    bool isResetShown() const noexcept { return resetShown; }
    bool isRefreshAttached() const noexcept { return refreshAttachment.isAttached(); }

    const int side;
    Drak_EditorServices& editor;
    Drak_ParamsManager& params;
    Drak_NodesManager& registry;
    QVTL_LevelsComponent levels;
    QVTL_ConvexButton resetButton;
    juce::QvVBlankComponentAnimator animator;
    LEVEL_SettingsPanel panel;
    QVTL_SettingsTab tab { *this, panel, animator };

private:
    void resetAllClips();
    void fadeReset (bool show);
    void actionListenerCallback (const juce::String& message) override;

    const int scaleBottomId;
    bool resetShown = false;
    juce::qv::QvMeterRefresh refreshAttachment { *this, [this] { refresh(); } };
    std::vector<juce::QvParamsManager::NonAutomatableListenerHandle> registrations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_LevelsScr)
};
