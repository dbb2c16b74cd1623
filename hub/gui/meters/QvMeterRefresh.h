#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace juce::qv
{
/** A meter's per-display-frame refresh: a vertical-blank attachment held only while the owner is
    visible, so a hidden meter reads and repaints nothing.

    The owner calls update from its visibilityChanged (and once after construction if it starts
    visible). JUCE's vertical blank fires only for components on a desktop window, so the frame
    step itself stays a plain function that tests call directly.

    Declare it after everything the frame step touches: it is destroyed first, while the owner
    still stands. Message thread only.
*/
class QvMeterRefresh
{
public:
    QvMeterRefresh (juce::Component& ownerToUse, std::function<void()> frameStep);

    /** Attaches while the owner is visible; drops the attachment while it is hidden. */
    void update();

    bool isAttached() const noexcept { return attached; }

private:
    juce::Component& owner;
    std::function<void()> step;
    juce::VBlankAttachment attachment;
    bool attached = false;

    JUCE_DECLARE_NON_COPYABLE (QvMeterRefresh)
};
} // namespace juce::qv
