#pragma once

#include "Drak_ScreenInterface.h"
#include "QVTL_SettingsPanelFrame.h"
#include "QVTL_SettingsTab.h"

#include "framework/core/QvParamsManager.h"
#include "framework/core/ThreadBarierNonAutomatableParameter.h"
#include "gui_toolkit/QVTL_BackButton.h"
#include "gui_toolkit/QVTL_ConvexButton.h"
#include "gui_toolkit/QVTL_FlatSlider.h"
#include "gui_toolkit/QVTL_ParamBinding.h"
#include "gui_toolkit/QVTL_SettingsSwitch.h"
#include "gui_toolkit/QvVBlankComponentAnimator.h"
#include "hub/gui/meters/DragAndDropTarget_Meter.h"
#include "hub/gui/meters/QVTL_AnalogMeterInterface.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

class Shm_Updater_VU_dbfs;

/** The needle meters of one side: the quad VU (type 14, four cells in a 2 x 2 arrangement, with
    a settings tab and panel) or the single VU (type 13, the one cell of variant 0..3 alone).

    Every cell is the drop target of one VU slot (435-438 left, 439-442 right) and holds the face
    of the style that both screens share (351: 0 PPM, 1 VU 1, 2 VU 2, 3 and any other dBFS). A
    cell bound to the hub's own node reads the hub's first VU engine, any other cell its node's
    response; a stereo node shows its louder channel, a node's left or right channel that
    channel. The screen keeps the hub's engines and the nodes' responses in step with the
    reference shift (gliding over 15 display refreshes to each new value), the keep-max switch
    and the "RESET TEXT VALUES" button of the dBFS style; each of them takes the setting on its
    own thread (the engines' and the responses' request calls).

    A click on a bound quad cell writes that cell's index into the side's variant parameter, a
    click on a single VU writes 4; the screen view shows the change. The side that clicked is
    named in the band's click marker around that write.

    Split stereo: a screen built with a partner shows the partner's first cell from the
    partner's records, with the channel of its own side, and reads no source itself.

    Thread contract: message thread only.
*/
class QVTL_VuScr
    : public Drak_ScreenInterface
    , public juce::Component
    , public juce::QvParamsManager::NonAutomatableParamListener
    , public juce::ActionListener
{
public:
    using Record = juce::qv::dsp_meter::MData_VU_dbfs<2>;
    using RecordReader = std::function<void (Record&)>;

    class VU_CONTAINER;
    class VuScreen_SettingsPanel;

    /** What a cell's reader reads: the hub's first engine or its node's response, either as it
        is or with the louder channel in the left channel's place. */
    enum class Source
    {
        hub,
        hubLouder,
        node,
        nodeLouder
    };

    static constexpr int quadVariant = 4;
    static constexpr int numCells = 4;
    static constexpr int faceWidth = 380;
    static constexpr int glideRefreshes = 15;
    static constexpr const char* resetButtonId = "ResetTextValues";
    static constexpr const char* resetButtonName = "RESET TEXT VALUES";

    /** screen 0 left, 1 right (the slots and the variant it binds); channelSide the side whose
        channel a split stereo cell shows and whose hub engine B it drives; partner: the screen of
        the other side whose records this one shows, or null. */
    QVTL_VuScr (Drak_PluginInstance& processor,
                int screen,
                int style,
                int variant,
                int channelSide,
                QVTL_VuScr* partner);
    ~QVTL_VuScr() override;

    void createSnapshot (juce::Image& target, const juce::Rectangle<int>& thumbnailArea) override;
    QVTL_VuScr* vuScreen() noexcept override { return this; }
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;
    void actionListenerCallback (const juce::String& message) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    /** Installs the cells' readers: n 0..3 for the single VU of that cell, 4 for every cell. */
    void setInternalMeterSlot (int n);

    /** Brings cell n (when shown), the panel, the tab and the reset button to the front. */
    void refreshContainerImages (int n);

    /** A display attachment while visible, none while hidden. */
    void updateVBlankAttachment();

    /** One display refresh: the shift's glide step, the sources read, the faces fed. */
    void refresh();

    /** What the reset button does: every engine, response, face and record back to rest. */
    void resetTextValues();

    //==============================================================================
    /** 395, 393, 394 for PPM, VU 1, VU 2; -1 for dBFS; 393 for any other style. */
    static int referenceShiftParamOf (int style) noexcept;

    /** Where a node's needles rest: -22.5 dBFS for PPM, -22 for the VU faces, -40 for dBFS. */
    static float referenceLevelOf (int style) noexcept;

    /** The cell a variant selects: v for 0..3, 3 above, 0 below. */
    static int cellOfVariant (int variant) noexcept { return juce::jlimit (0, numCells - 1, variant); }

    //==============================================================================
    bool hasCell (int i) const noexcept { return i >= firstCell && i < endCell; }
    int getFirstCell() const noexcept { return firstCell; }
    int getEndCell() const noexcept { return endCell; }
    int getChannelSide() const noexcept { return channelSide; }
    bool hasPartner() const noexcept { return partnered; }
    bool isSingleSource() const noexcept { return singleSource; }
    int getChannelRole (int i) const noexcept { return channelRoles[(size_t) i]; }
    float getCurrentShift() const noexcept { return currentShift; }
    float getTargetShift() const noexcept { return targetShift; }
    int getStepsLeft() const noexcept { return stepsLeft; }
    int getShiftParamId() const noexcept { return shiftParamId; }
    bool showsTextValues() const noexcept { return showTextValues; }
    const std::shared_ptr<Record>& getRecord (int i) const noexcept { return records[(size_t) i]; }
    Source getSource (int i) const noexcept { return sources[(size_t) i]; }
    QVTL_ConvexButton* getResetButton() const noexcept { return resetButton.get(); }
    bool isResetButtonShown() const noexcept { return resetButtonShown; }
    VuScreen_SettingsPanel* getPanel() const noexcept { return panel.get(); }
    QVTL_SettingsTab* getTab() const noexcept { return tab.get(); }
    juce::QvVBlankComponentAnimator& getAnimator() noexcept { return animator; }
    bool hasDisplayAttachment() const noexcept { return displayAttachment != nullptr; }
    Shm_Updater_VU_dbfs& getNodeResponse (int i) const noexcept { return *nodeResponses[(size_t) i]; }

    //==============================================================================
    std::array<std::unique_ptr<VU_CONTAINER>, numCells> mCells;
    std::array<juce::Rectangle<int>, numCells> mCellZoomBounds;
    juce::Rectangle<int> mSingleZoomBounds;
    const int mStyle;
    const int mScreenIndex;
    const int mVariant;
    std::array<std::unique_ptr<QVTL_AnalogMeterInterface>, numCells> mFaces;

private:
    friend class VuScreen_SettingsPanel;

    void buildCell (int i, QVTL_VuScr* partner);
    void applySlot (int cell, const juce::var& value);
    void applyShiftValue (const juce::var& value);
    template <typename Change>
    void changeFaces (Change&& change);
    void clickCell (int cell, int newVariant);
    void fadeResetButton (bool in);
    bool overCellControls (const juce::MouseEvent& e, int cell) const;
    bool panelOpen() const noexcept;
    void installReader (int cell, bool hub, bool louderChannel);
    Drak_ParamsManager& drakParams() const noexcept;

    Drak_PluginInstance& processor;
    juce::QvParamsManager& params;
    Drak_NodesManager& registry;
    const int slotIds[numCells];
    const int variantParamId, shiftParamId;
    const int firstCell, endCell;
    const int channelSide;
    const bool partnered;

    Drak_PluginInstance::VuPipeline& hubEngineA;
    Drak_PluginInstance::VuPipeline& hubEngineB;
    std::array<Shm_Updater_VU_dbfs*, numCells> nodeResponses {};
    std::array<std::shared_ptr<Record>, numCells> records;
    std::array<RecordReader, numCells> readers;
    std::array<Source, numCells> sources {};
    std::array<int, numCells> channelRoles {};
    bool singleSource = false;

    float currentShift = 0.0f, targetShift = 0.0f, shiftStep = 0.0f;
    int stepsLeft = 0;
    int glideLength = 0;
    bool showTextValues = true;

    std::unique_ptr<QVTL_ConvexButton> resetButton;
    bool resetButtonShown = false;
    std::unique_ptr<juce::VBlankAttachment> displayAttachment;

    juce::QvVBlankComponentAnimator animator;
    std::unique_ptr<VuScreen_SettingsPanel> panel;
    std::unique_ptr<QVTL_SettingsTab> tab;

    std::vector<juce::QvParamsManager::NonAutomatableListenerHandle> registrations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_VuScr)
};

//==============================================================================
/** One needle meter of the VU screen: the drop target of its slot, holding the face scaled to its
    width, a channel label ("L", "R", "mono") left of the node's name, the tags "main" (bound to
    the hub) and "screen" (bound to the node of the screen's own node entry, 510 or 511), and a
    dim overlay the screen view sets during its zoom.

    Thread contract: message thread only.
*/
class QVTL_VuScr::VU_CONTAINER : public DragAndDropTarget_Meter
{
public:
    static constexpr juce::uint32 dimColour = 0x22000000;
    static constexpr float tagFontHeight = 18.0f;
    static constexpr float tagHeight = 20.0f;
    static constexpr float tagCorner = 5.0f;
    static constexpr float tagLift = 28.0f;

    VU_CONTAINER (Drak_PluginInstance& processor, int slotParamId, int nameParamId, int colourParamId);
    ~VU_CONTAINER() override;

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void parameterHook (int index, const juce::var& value) override;

    /** Replaces the shown face (owned by the screen) and applies the tags for the current node. */
    void setFace (QVTL_AnalogMeterInterface* face);

    /** "L", "R", "mono" or empty, with the screen index of the view that set it. */
    void setChannelLabel (const juce::String& text, int side);

    void setTags (bool main, bool screen);

    const int mScreenNodeParamId;
    QVTL_AnalogMeterInterface* mFace = nullptr;
    bool mDimmed = false;

    //==============================================================================
    const juce::String& getChannelLabel() const noexcept { return channelLabel; }
    bool showsChannelLabel() const noexcept { return labelShown; }
    juce::Rectangle<float> getChannelLabelBox() const noexcept { return labelBox; }
    bool showsMainTag() const noexcept { return mainTag.shown; }
    bool showsScreenTag() const noexcept { return screenTag.shown; }
    juce::Rectangle<float> getMainTagBox() const noexcept { return mainTag.box; }
    juce::Rectangle<float> getScreenTagBox() const noexcept { return screenTag.box; }
    float getFaceScale() const noexcept { return faceScale; }

private:
    struct Tag
    {
        juce::Rectangle<float> box;
        juce::Path background, outline, glyphs;
        bool shown = false;

        void clear();
        void build (const juce::String& text, float x, float y, const juce::Font& font);
        void paint (juce::Graphics& g, juce::Colour fill, juce::Colour text) const;
    };

    juce::String channelLabel;
    int channelLabelSide = -1;
    juce::Rectangle<float> labelBox;
    juce::Path labelBackground, labelGlyphs, labelOutline;
    float labelOutlineThickness = 1.0f;
    bool labelShown = false;
    Tag mainTag, screenTag;
    float faceScale = 1.0f;

    juce::QvParamsManager::NonAutomatableListenerHandle screenNodeRegistration;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VU_CONTAINER)
};

//==============================================================================
/** The quad VU's settings: the style (one for both screens), the reference level of the VU and
    PPM styles, and the dBFS face's needles, text values and keep-max switch. A new style goes to
    351 through its hand-over, later on the message thread, and the view then builds a new screen;
    the panel stops listening before that.

    Thread contract: message thread only.
*/
class QVTL_VuScr::VuScreen_SettingsPanel : public QVTL_SettingsPanelFrame
{
public:
    static constexpr const char* titleText = "VU METER SETTINGD";
    static constexpr double minShift = -20.0, maxShift = 30.0;

    VuScreen_SettingsPanel (QVTL_VuScr& owner, int screen, int style);
    ~VuScreen_SettingsPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    QVTL_BackButton backButton;
    QVTL_SettingsSwitch styleSwitch { 4 };
    QVTL_SettingsSwitch peakHoldToggle { 1 }, rmsToggle { 1 }, textValuesToggle { 1 }, keepMaxToggle { 1 };
    QVTL_FlatSlider referenceSlider { "REFERENCE LEVEL" };

    int getShownStyle() const noexcept { return shownStyle; }
    bool isListening() const noexcept { return styleBinding.isFollowing(); }

private:
    void styleChosen();
    void showStyle (const juce::var& value);
    void rebuildRows();
    /** The style's binding and the toggles', in the order they follow. */
    std::array<QVTL_ParamBinding*, 5> followedBindings() noexcept
    {
        return { &styleBinding, &peakHoldBinding, &rmsBinding, &textValuesBinding, &keepMaxBinding };
    }

    QVTL_VuScr& vuOwner;
    const int shiftParamId;
    // shared: the write it delivers rebuilds the screen and this panel, so it outlives them
    std::shared_ptr<juce::ThreadBarierNonAutomatableParameter> styleHandOver;
    int shownStyle = -1;

    QVTL_ParamBinding styleBinding; // written through the hand-over
    QVTL_ToggleBinding peakHoldBinding, rmsBinding, textValuesBinding, keepMaxBinding;
    std::optional<QVTL_SliderBinding> shiftBinding; // for a style with a reference shift

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuScreen_SettingsPanel)
};
