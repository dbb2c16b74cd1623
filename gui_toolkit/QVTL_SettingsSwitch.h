#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The frame look that the settings switch and the settings text field share: a black area with a
    dark rounded field and a grey 1 px outline, and a "Helvetica Neue" font, all scaled by
    `scale` (1 in this system). */
struct QVTL_SettingsFieldLayout
{
    void layOut (int width, int height);
    void paint (juce::Graphics& g) const;

    float scale = 1.0f;
    float outlineThickness = 1.0f;
    float cornerSize = 10.0f;
    float segmentCornerSize = 8.0f;
    float margin = 3.0f;
    juce::Rectangle<int> bounds;
    juce::Rectangle<float> field;
    juce::Font font;
};

/** A segmented switch of n labelled positions, or with fewer than two positions an on/off box (on
    reads as index 0, off as -1). A press selects the segment under it and calls onChange, also
    when it was already selected. Disabled (or under a disabled parent), it ignores the mouse and
    is drawn at alpha 0.3. Positions without a label draw no text. Message thread only. */
class QVTL_SettingsSwitch : public juce::Component
{
public:
    explicit QVTL_SettingsSwitch (int numberOfPositions);

    /** Copies the labels; only the first n are drawn. */
    void setLabels (const juce::StringArray& newLabels);

    /** With fewer than two positions: 0 (on) for any index but 0 while the one-position toggle
        is on, else -1; otherwise the index limited to -1..n-1. Repaints; calls onChange when
        notify is set, changed or not. */
    void setSelectedIndex (int index, bool notify);

    /** Shows index as the selection, as a change made elsewhere does: limited to -1..n-1 (-1..0
        with fewer than two positions), repainted, onChange not called. */
    void showSelection (int index);

    int getSelectedIndex() const noexcept { return selectedIndex; }
    int getNumPositions() const noexcept { return numPositions; }
    int getPressedIndex() const noexcept { return pressedIndex; }
    juce::Rectangle<float> getSegment (int index) const;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void enablementChanged() override;

    std::function<void()> onChange;

    bool oneToggle = true;

private:
    int selectedIndex = -1;
    const int numPositions;
    juce::StringArray labels;
    QVTL_SettingsFieldLayout layout;
    std::vector<juce::Rectangle<float>> segments;
    int pressedIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_SettingsSwitch)
};
