#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QVTL_VuScr;

/** What the screen view needs of every screen besides its component: the screen type it shows,
    its latest preview image and two flags the view keeps up to date.

    Every screen class derives from this first and from a juce::Component, so the view, which holds
    screens as components, reaches this part with a dynamic_cast; it needs to know no screen class.

    Thread contract: message thread only, the view's writes of the flags included.
*/
class Drak_ScreenInterface
{
public:
    static constexpr int designWidth = 800;
    static constexpr int designHeight = 480;

    explicit Drak_ScreenInterface (int screenType = 0) noexcept : mScreenType (screenType) {}
    virtual ~Drak_ScreenInterface() = default;

    /** Renders the whole screen into target (replacing it) at the thumbnail's scale: by default
        the screen's component by the preview rule below. */
    virtual void createSnapshot (juce::Image& target, const juce::Rectangle<int>& thumbnailArea);

    /** Asked by the view before it builds a screen for a type: a screen that shows several types
        (the loudness screen its four layouts) takes one of them in place and returns true; false
        where the view has to build a new screen. */
    virtual bool showTypeInPlace (int type)
    {
        juce::ignoreUnused (type);
        return false;
    }

    /** The VU screen, whose cells the view's zoom moves between the quad and a cell alone; null
        for every other screen. */
    virtual QVTL_VuScr* vuScreen() noexcept { return nullptr; }

    /** The preview rule of the screens: a screen never laid out is first given the design size;
        then it is drawn whole at roundToInt (2 x thumbnail width) / 800, so a thumbnail shows
        crisp at twice its size. */
    static void renderPreview (juce::Component& screen,
                               juce::Image& target,
                               const juce::Rectangle<int>& thumbnailArea);

    int mScreenType = 0;
    juce::Image mPreviewImage;

    /** The pointer is in the view's bottom strip, where a click opens the meters dock. */
    bool mMouseOverDockStrip = false;

    /** The view runs its VU transition. */
    bool mViewAnimating = false;
};
