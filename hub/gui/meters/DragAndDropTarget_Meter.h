#pragma once

#include "MeterSlotHolder.h"

#include "framework/core/QvParamsManager.h"
#include "hub/node_link/NodeEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class Drak_NodesManager;
class Drak_PluginInstance;

/** One meter slot of a screen: the place where the user drops a node from the node list, renames
    it by editing the description label and unbinds it with the remove button.

    The slot parameter (405-444) is the only state of a binding. A drop writes the node's entry
    into it; whoever writes it (a drop, the remove button, a state load, undo, another view) is
    followed through the parameter callback, which keeps the name, stereo and colour parameters
    of the holder in step (meterSlotHolderOf gives each holder's ids). A target built with slot -1
    (the widget base) accepts no drag, lays nothing out and paints nothing.

    Correlation slots take only a stereo channel pair (a node row's stereo tab, channel type 1);
    anything else shows a hint and binds nothing. A VU cell entered while its side shows the
    single VU switches the side to the quad VU and binds nothing on that drop.

    Thread contract: message thread only (construction, drag and mouse callbacks, painting and the
    parameter callbacks). Looking a node up in the segment takes the registry's segment lock for
    reading, which the node reader thread shares, never the audio thread.
*/
class DragAndDropTarget_Meter
    : public juce::Component
    , public juce::DragAndDropTarget
    , public juce::QvParamsManager::NonAutomatableParamListener
{
public:
    class DescLabel;
    class RemoveButton;

    static constexpr const char* correlationHint = "CORRELATION WORKS ONLY FOR STEREO SIGNAL";
    static constexpr const char* placeholderText = "---";
    static constexpr juce::uint32 highlightColour = 0x7798cfc9;

    /** Parameter ids of -1 name no parameter. */
    DragAndDropTarget_Meter (Drak_PluginInstance& processor,
                             int slotParamId,
                             int nameParamId,
                             int stereoParamId,
                             int colourParamId);

    /** The ids and the visibility modes of a holder (meterSlotHolderOf). */
    DragAndDropTarget_Meter (Drak_PluginInstance& processor, const juce::qv::MeterSlotHolder& holder);

    ~DragAndDropTarget_Meter() override;

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    //==============================================================================
    /** True when the point (target coordinates) lies on the visible remove button or label. */
    virtual bool isOverOwnControl (juce::Point<int> point);
    virtual void setLabelEditable (bool shouldBeEditable);
    virtual void setRemoveButtonEnabled (bool shouldBeEnabled);
    /** Sizes the label to its text (and picks the loudness A font). */
    virtual void fitDescriptionLabel();
    /** The text shown for a node label; unchanged here. */
    virtual juce::String getDisplayName (const juce::String& text);
    /** Called at the end of every parameter callback; empty here. */
    virtual void parameterHook (int index, const juce::var& value);

    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;

    void setConnectedState (bool isConnected);
    void setMouseOverState (bool isOver);

    /** A juce::qv::SlotLabelMode and a juce::qv::SlotRemoveButtonMode: shown while bound and
        hovered, while bound, while hovered, always; the label's last mode leaves it as it is, the
        button's last shows it while bound and the pointer is over the label's area. */
    void setLabelMode (int mode);
    void setRemoveButtonMode (int mode);
    int getLabelMode() const noexcept { return labelMode; }
    int getRemoveButtonMode() const noexcept { return removeButtonMode; }

    /** Black over a bright background, white over a dark one (perceived brightness 0.5). */
    static juce::Colour textColourFor (juce::Colour background) noexcept;

    //==============================================================================
    int getSlotParamId() const noexcept { return slotParamId; }
    int getNameParamId() const noexcept { return nameParamId; }
    int getStereoParamId() const noexcept { return stereoParamId; }
    int getColourParamId() const noexcept { return colourParamId; }
    juce::uint16 getMeterTypeMask() const noexcept { return meterTypeMask; }
    bool isBound() const noexcept { return bound; }
    bool isDragOver() const noexcept { return dragOver; }
    bool isConnected() const noexcept { return connected; }
    const juce::String& getHintText() const noexcept { return hintText; }
    const juce::NodeEntry& getBoundEntry() const noexcept { return boundEntry; }
    DescLabel& getDescLabel() noexcept;
    RemoveButton& getRemoveButton() noexcept;
    juce::Rectangle<int> getLabelArea() const noexcept { return labelArea; }

protected:
    /** Label and button visibility from the modes and the hover states. */
    void applyLabelMode();
    void applyRemoveButtonMode();

    juce::QvParamsManager& params;
    Drak_NodesManager& registry;
    Drak_PluginInstance& processor;

    const int slotParamId, nameParamId, stereoParamId, colourParamId;
    const juce::uint16 meterTypeMask;

    bool overLabel = false, hovered = false, bound = false, dragOver = false;
    bool connected = false;
    juce::NodeEntry pendingEntry, boundEntry;
    int labelMode = 0, removeButtonMode = 0;
    bool labelHover = false, buttonHover = false;
    bool labelEditable = true, buttonEnabled = true;

    std::unique_ptr<RemoveButton> removeButton;
    std::unique_ptr<DescLabel> descLabel;
    juce::Rectangle<int> labelArea;
    juce::String hintText;
    bool hintActive = false;

private:
    void bindFrom (const juce::NodeEntry& dropped);
    void unbindFrom (bool wasBound);
    void applyName (const juce::var& value);
    void applyColour (const juce::var& value);
    void removeBinding();
    void renameFromLabel();
    void hideUnlessAlwaysShown();
    void setLabelColours (juce::Colour background);

    // resized, one family of slots each
    void layoutBottomCorner (float bottomInset, float rightInset);
    void layoutLevelsStrip();
    void layoutLoudnessField();
    void layoutTopCorner();
    void layoutVuCorner();
    void layoutBesideButton();
    int screenOfSlot() const noexcept;
    bool isCorrelationSlot() const noexcept;
    bool sideShowsSingleVu() const;

    bool writingToRegistry = false; // a name or colour on its way to the registry

    std::array<juce::QvParamsManager::NonAutomatableListenerHandle, 4> registrations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragAndDropTarget_Meter)
};

//==============================================================================
/** The node's name: a label with a rounded background and a stroked outline (optionally a
    gradient), opaque with a fill colour where its owner asks. Message thread only. */
class DragAndDropTarget_Meter::DescLabel : public juce::Label
{
public:
    DescLabel();

    void resized() override;
    void paint (juce::Graphics& g) override;

    void setFillColour (juce::Colour c);
    void setOutlineThickness (float t);
    void setCornerRadius (float r);
    /** An outline gradient in label coordinates; nullopt goes back to the outline colour. */
    void setOutlineGradient (std::optional<juce::ColourGradient> gradient);

    juce::Colour getFillColour() const noexcept { return fillColour; }
    float getOutlineThickness() const noexcept { return thickness; }
    float getCornerRadius() const noexcept { return cornerRadius; }
    const std::optional<juce::ColourGradient>& getOutlineGradient() const noexcept { return outlineGradient; }

private:
    juce::Colour fillColour;
    float thickness = 1.0f, cornerRadius = 3.0f;
    std::optional<juce::ColourGradient> outlineGradient;
    juce::Path backgroundPath, outlinePath;
};

//==============================================================================
/** The waste-bin button that unbinds the slot. Message thread only. */
class DragAndDropTarget_Meter::RemoveButton : public juce::Button
{
public:
    RemoveButton();

    void resized() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    void setHasBackground (bool b, juce::Colour colour);
    void setHasOutline (bool b);
    bool hasBackground() const noexcept { return background; }
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }

    /** The icon in its 24 x 24 design box. */
    static juce::Path makeIcon();

private:
    bool background = false, outline = false;
    juce::Colour backgroundColour { 0x00000000 };
    juce::Path backgroundPath, outlinePath, iconPath;
    const juce::Path icon = makeIcon();
};

inline DragAndDropTarget_Meter::DescLabel& DragAndDropTarget_Meter::getDescLabel() noexcept
{
    return *descLabel;
}
inline DragAndDropTarget_Meter::RemoveButton& DragAndDropTarget_Meter::getRemoveButton() noexcept
{
    return *removeButton;
}
