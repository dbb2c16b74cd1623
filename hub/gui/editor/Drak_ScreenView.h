#pragma once

#include "DragAndDropTarget_Screen.h"
#include "Drak_MetersDock.h"

#include "framework/core/QvParamsManager.h"
#include "gui_toolkit/QvVBlankComponentAnimator.h"
#include "hub/gui/screens/Drak_EditorServices.h"

#include <memory>
#include <unordered_map>

class Drak_PluginEditor;
class Drak_PluginInstance;
class Drak_ParamsManager;
class Drak_ScreenInterface;

/** One of the editor's two mirrors of the unit's screens (0 left, 1 right).

    It shows the screen of the type its side's screen-type parameter names (built by createScreen,
    squeezed into its holder while the dock is open), takes meter-type tiles dropped onto it,
    steps back to the previously used type with its unlink button, slides up the meters dock from
    its bottom strip, keeps a preview of every type on its side's list for the dock, and dims
    itself with the screen brightness.

    It changes its side's screen only through the side's list of shown types (the parameter
    manager then sets the screen type to the list's last entry), never the screen type itself.

    Timers: 0 closes the dock 500 ms after the pointer left it; ~t (negative) renders the preview
    of type t from a temporary screen; the two live screens render theirs under ids of their own,
    positive and distinct, handed out when a screen takes its place in the view. Every preview
    waits 200 ms, and a new request restarts its wait.

    The owner shares one animator between both views; it registers each view as the animator's
    action listener and removes it before the view goes.

    Thread contract: message thread only.
*/
class Drak_ScreenView
    : public DragAndDropTarget_Screen
    , public juce::QvParamsManager::NonAutomatableParamListener
    , public juce::ActionListener
    , public juce::MultiTimer
{
public:
    /** Holds the screen and scales it to its own height, so the screen always fills it. */
    class MeterHolder : public juce::Component
    {
    public:
        MeterHolder() = default;
        ~MeterHolder() override = default;

        void childrenChanged() override { resized(); }
        void resized() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterHolder)
    };

    static constexpr int dockTimerId = 0;
    static constexpr int dockCloseDelayMs = 500;
    static constexpr int previewDelayMs = 200;
    static constexpr int dockSlideMs = 250;
    static constexpr int dockHeight = 100;
    static constexpr int stripHeight = 16;
    static constexpr int previewWidth = 66; // the thumbnail's width; screens render at twice it

    /** The VU zoom's flight of a cell (a cell flying between the views is a child of the band
        that holds both, Drak_MainView, meanwhile). */
    static constexpr int vuZoomMs = 500;

    Drak_ScreenView (Drak_PluginEditor& editor, int screenIndex, juce::QvVBlankComponentAnimator& animator);
    ~Drak_ScreenView() override;

    /** A new screen of the type for the side, as the screen-type table builds it; null for a
        type without a screen class of its own (the single VU) and numbers that are no type. */
    static std::unique_ptr<juce::Component>
        createScreen (int screenType, int screenIndex, Drak_EditorServices& editor);

    /** Shows VU variant v (0..3 one cell alone, 4 the quad); partnerSide names the view whose
        cell click asked for it (-1: none). */
    void showVuVariant (int variant, bool animate, int partnerSide);

    /** Drops previews of types no longer on the side's list, schedules the missing ones and hands
        the previews to the dock once every type of the list has one. */
    void refreshThumbnails();

    /** Slides the dock between two bounds, resizing the holder above it; a slide that replaces a
        running one takes the proportional rest of 250 ms. */
    void animateDock (juce::Component& holder,
                      juce::Component& dock,
                      juce::Rectangle<int> from,
                      juce::Rectangle<int> to,
                      juce::QvVBlankComponentAnimator& animator);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void timerCallback (int timerID) override;
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;
    void actionListenerCallback (const juce::String& message) override;

    //==============================================================================
    juce::Component* getScreen() const noexcept { return mScreen.get(); }
    juce::Component* getAlternateScreen() const noexcept { return mAlternateScreen.get(); }
    Drak_MetersDock& getDock() noexcept { return mDock; }
    MeterHolder& getHolder() noexcept { return mHolder; }
    const std::unordered_map<int, juce::Image>& getThumbnails() const noexcept { return mThumbnails; }

    /** The render timer of a live screen of this view, 0 for any other component. */
    int getPreviewTimerId (const juce::Component* screen) const noexcept;

    int getAppliedType() const noexcept { return mAppliedType; }
    int getVuVariant() const noexcept { return mVuVariant; }
    int getZoomCell() const noexcept { return mZoomCell; }
    int getRequestedType() const noexcept { return mRequestedType; }
    const juce::String& getVuCellId() const noexcept { return mVuCellIds[mScreenIndex]; }
    bool isDockShown() const noexcept { return mDockShown; }
    bool isDimmed() const noexcept { return mDimmed; }
    juce::Colour getDimColour() const noexcept { return mDimColour; }
    juce::Rectangle<int> getDockStrip() const noexcept { return mDockStrip; }
    juce::Rectangle<int> getDockHoverArea() const noexcept { return mDockHoverArea; }
    juce::Rectangle<int> getDockShownBounds() const noexcept { return mDockShownBounds; }
    juce::Rectangle<int> getDockHiddenBounds() const noexcept { return mDockHiddenBounds; }

    static Drak_ScreenInterface* interfaceOf (juce::Component* screen) noexcept;

private:
    void handleMeterDrop (DragDropEntry_Meter entry);
    void unlink();
    void applyScreenType (int type);
    void applyBrightness (const juce::var& value);
    void showScreen();
    void discardScreen (std::unique_ptr<juce::Component>& slot);
    /** The screen shows the type, or takes it in place (a loudness screen another loudness type). */
    static bool showsType (juce::Component* screen, int type);
    static bool takesTypeInPlace (juce::Component* screen, int type);

    // The VU screens (Drak_ScreenView_VuZoom.cpp): types 13 and 14, the zoom between the quad and
    // a cell alone, the partner.
    void buildVuScreen (std::unique_ptr<juce::Component>& slot,
                        int screenIndex,
                        int variant,
                        juce::Component* partner);
    void applyVuScreenType (int type);
    void finishVuType (int type);
    void addAlternateHidden();
    int returnToQuad (int current, bool animate);
    int showCellAlone (int variant, bool animate, int partnerSide);
    int showOwnCellAlone (int variant, bool animate);
    int flyPartnerCellIn (int variant);
    int showPartnerCell (int variant);
    void vuAnimationEnded();
    void pushVuType (int type);
    void settleVuTypeLater();
    bool showsCellAlone() const noexcept;
    void setViewAnimating (bool animating);
    void flyCell (juce::Component& cell, juce::Rectangle<int> target, float finalAlpha, float bendSign);
    juce::String channelLabel (bool fullRule) const;
    Drak_ScreenView* partnerView() const;
    juce::Component* partnerScreen() const;
    juce::Component* band() const;
    void releaseVuVariants();
    void leavePartnerVu();
    void takeBackFlyingCells();

    int& timerIdOf (const std::unique_ptr<juce::Component>& slot) noexcept;
    void swapScreens() noexcept;
    int nextPreviewTimerId() noexcept;
    void handPreviewsToDock();
    void setStripFlags (const juce::MouseEvent& e);
    void closeDockIfLeft (juce::Point<int> position);
    juce::Point<int> positionOf (const juce::MouseEvent& e);
    int readInt (int parameter) const;

    const int mScreenIndex, mSide;
    const int mScreenTypeParam, mMeterTypesParam, mVuVariantParam, mCorrVariantParam, mLufsVariantParam;

    Drak_PluginEditor& mEditor;
    Drak_PluginInstance& mProcessor;
    Drak_ParamsManager& mParams;
    juce::QvVBlankComponentAnimator& mAnimator;

    const juce::String mDockId, mHolderId;
    const juce::String mVuCellIds[2] { "VU-SCR-L", "VU-SCR-R" };

    int mAppliedType = 0;
    int mVuVariant = 4;

    Drak_MetersDock mDock;
    MeterHolder mHolder;

    std::unique_ptr<juce::Component> mScreen, mAlternateScreen;
    int mScreenTimerId = 0, mAlternateTimerId = 0, mLastPreviewTimerId = 0;
    std::unordered_map<int, juce::Image> mThumbnails;

    int mZoomCell = 4;
    int mRequestedType = 0;
    bool mDockShown = false;
    juce::Rectangle<int> mDockStrip, mDockHoverArea, mDockShownBounds, mDockHiddenBounds;
    bool mDimmed = false;
    juce::Colour mDimColour;
    bool mMouseOver = false, mStripHovered = false;
    int mVuThumbStyle = 1;
    bool mApplyingVuType = false; // the screen-type callback settles the type itself, later
    bool mReleasingPartner = false; // the partner shown here is being replaced

    std::vector<juce::QvParamsManager::NonAutomatableListenerHandle> registrations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Drak_ScreenView)
};
