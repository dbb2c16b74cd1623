#pragma once

#include "QvDrawing.h"
#include "Qv_ComponentWithHint.h"

#include <functional>

namespace juce
{
/** The strip of 32 snapshot buttons, numbered 1 to 32 in two rows of 16 and drawn as two red
    16-segment digits on dark faces; one radio group, so at most one is on. A click that leaves a
    button on (also the one already on) reports its index through onSnapshotClicked. The hover
    hook runs when the strip's margin is entered and when the mouse leaves the margin for a place
    outside the strip; moving onto or between buttons sends nothing.

    Thread contract: message thread only.
*/
class QvSnapshots : public Qv_ComponentWithHint<Component>
{
public:
    class SnapshotNumber : public Button
    {
    public:
        explicit SnapshotNumber (int numberShown);

        void resized() override;
        void paintButton (Graphics& g, bool isMouseOver, bool isButtonDown) override;

        const Path& getDigitPath() const noexcept { return digitPath; }
        const Path& getGhostPath() const noexcept { return ghostPath; }

        const int number;
        Rectangle<float> glyphArea; // set by the strip's layout, in button coordinates
        AffineTransform glyphTransform;
        qv::ShadowStyle innerShadow { Colour (0xff000000), { 0, 2 }, 5, 0 };
        Colour faceColour { 0xff111111 };
        Colour litColour { 0xfff32426 };

    private:
        Path ghostPath, digitPath;
    };

    static constexpr int radioGroup = 897132;
    static constexpr int numButtons = 32;

    QvSnapshots();
    ~QvSnapshots() override;

    void paint (Graphics& g) override;
    void resized() override;
    void mouseEnter (const MouseEvent& e) override;
    void mouseExit (const MouseEvent& e) override;

    SnapshotNumber& getButton (int index) { return *snapshotButtons[index]; }
    bool isMouseInside() const noexcept { return mouseInside; }

    /** The shapes (of qv::symbols::snapshotSegment) that light a digit 0..9. */
    static const std::vector<int>& segmentsOfDigit (int digit);

    std::function<void (int)> onSnapshotClicked;
    Colour stripColour { 0xff1d1c1c };

private:
    bool isOverStripOrChild (const MouseEvent& e) const;

    OwnedArray<SnapshotNumber> snapshotButtons;
    bool mouseInside = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvSnapshots)
};

/** The container the editor places: it holds the strip and shows it in place (state 0) or above
    its own top edge (state 1). The editor sets the state and visibility itself. */
class QvSnapshotsAnimated
    : public Component
    , public ChangeListener
    , public Timer
{
public:
    QvSnapshotsAnimated();
    ~QvSnapshotsAnimated() override;

    void resized() override;
    void paint (Graphics& g) override;
    void changeListenerCallback (ChangeBroadcaster* source) override;
    void timerCallback() override;

    QvSnapshots& getStrip() noexcept { return strip; }

    int stripState = 0; // 0 shown, 1 hidden (2 and 3 belong to a slide of its own)
    /** Run by the owner after it has shown or hidden the strip; empty until the owner sets it. */
    std::function<void()> changeCallback;
    int slideDurationMs = 350;
    int slideDelayMs = 200;

private:
    QvSnapshots strip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvSnapshotsAnimated)
};

} // namespace juce
