#pragma once

#include "QVTL_ConvexFrame.h"
#include "Qv_ComponentWithHint.h"

/** An eye symbol (show or hide something), designed for a height of 40 px and scaled with the
    height, over its parent's background. A toggleable eye that is toggled off is drawn "off":
    faded and struck through; every other eye is drawn open, whatever its state. Message thread
    only. */
class QVTL_EyeButton : public juce::Qv_ComponentWithHint<juce::Button>
{
public:
    QVTL_EyeButton();

    void resized() override;
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    /** True when the eye is drawn in its "off" look. */
    bool showsOffLook() const noexcept { return isToggleable() && ! getToggleState(); }

    float scale = 1.0f;
    QVTL_ConvexFrame frame;

protected:
    juce::Path pupilPath, outlinePath, strikePath;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_EyeButton)
};

/** A tab with a soft drop shadow, square on its left edge and rounded on its right, that carries
    one eye. Each click toggles the eye and then calls onClick. Message thread only. */
class QVTL_RtaEyeButton2 : public juce::Component
{
public:
    /** The eye of the tab: the eye on a dark rounded face with a hover and press shade. */
    class RtaEyeButton : public QVTL_EyeButton
    {
    public:
        void resized() override;
        void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    private:
        juce::Path backgroundPath;
    };

    QVTL_RtaEyeButton2();

    void resized() override;
    void paint (juce::Graphics& g) override;

    RtaEyeButton& getEye() noexcept { return eye; }
    const juce::Path& getTabPath() const noexcept { return tabPath; }

    /** The blur radius of the last layout's shadow: max(1, round(1.15 x margin)). */
    int getShadowRadius() const noexcept { return shadowRadius; }

    std::function<void()> onClick = [] {};

private:
    RtaEyeButton eye;
    juce::Path tabPath;
    juce::Image shadowImage;
    int shadowRadius = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_RtaEyeButton2)
};
