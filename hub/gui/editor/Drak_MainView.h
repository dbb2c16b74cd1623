#pragma once

#include "Drak_ScreenView.h"

#include "hub/gui/screens/Drak_VuClickMarker.h"

#include "framework/core/QvParamsManager.h"
#include "gui_toolkit/QvVBlankComponentAnimator.h"
#include "hub/gui/meters/QvScaledPicture.h"

#include <vector>

class Drak_PluginEditor;
class Drak_ParamsManager;

/** The band of the editor that mirrors the unit: the left and the right screen view, 800 x 480
    each, in a 1942 x 632 frame, under the frame picture (MetalFrame). Everything is laid out in
    those units and scaled by the band's width / 1942.

    It passes changes of the VU screen variants on to its views: the quad to both, a single cell
    to the changed side (and then to the other side when the cell's node is stereo), and only
    while "NODE ENTRY OF SINGLE VU" names a node. Nothing is animated during a state load or while
    the shared animator is busy.

    Thread contract: message thread only.
*/
class Drak_MainView
    : public juce::Component
    , public juce::QvParamsManager::NonAutomatableParamListener
    , public Drak_VuClickMarker
{
public:
    /** The unit's front over both views: a dark metal picture with transparent screen openings,
        rendered once per process and shared through JUCE's image cache, and shown through a copy
        scaled to the pixels it is drawn at. It takes no clicks. */
    class MetalFrame : public juce::Component
    {
    public:
        static constexpr juce::int64 cacheHash = (juce::int64) 0x5678901234567890LL;
        static constexpr int pictureWidth = 3884, pictureHeight = 1264; // twice the frame's units

        MetalFrame();
        ~MetalFrame() override;

        void paint (juce::Graphics& g) override;

        const juce::Image& getPicture() const noexcept { return picture; }

        /** The picture from the image cache, rendered and added to it when it is not there. */
        static juce::Image getSharedPicture();

        /** Draws the picture afresh; the grain comes from the process's random generator. */
        static juce::Image renderPicture();

        /** The two screen openings, in picture pixels. */
        static juce::Rectangle<int> openingInPicture (int side) noexcept;

    private:
        juce::Image picture;
        juce::qv::QvScaledPicture shown; // the picture at the pixels it is shown at

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetalFrame)
    };

    static constexpr int frameWidth = 1942, frameHeight = 632;

    /** A screen view's place in the frame's units: the one place the views' positions are
        written, for the layout and for every position that crosses the views. */
    static juce::Rectangle<int> viewBounds (int side) noexcept;

    Drak_MainView (Drak_PluginEditor& editor, Drak_ParamsManager& params);
    ~Drak_MainView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;

    Drak_ScreenView& getView (int side) noexcept { return side != 0 ? rightView : leftView; }
    MetalFrame& getFrame() noexcept { return frame; }
    juce::QvVBlankComponentAnimator& getAnimator() noexcept { return animator; }

protected:
    /** Hands a variant change to one view (its showVuVariant). */
    virtual void showVuVariantOn (int side, int variant, bool animate, int partnerSide);

private:
    Drak_ParamsManager& params;
    // before the views, which keep it
    juce::QvVBlankComponentAnimator animator;
    Drak_ScreenView leftView, rightView;
    MetalFrame frame;

    std::vector<juce::QvParamsManager::NonAutomatableListenerHandle> registrations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Drak_MainView)
};
