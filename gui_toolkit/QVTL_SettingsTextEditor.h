#pragma once

#include "QVTL_SettingsSwitch.h"

/** A framed one-line text field (track names and the like): the switch's frame with an editable
    label in it. A single click edits; Return commits, losing the focus discards. A committed
    edit is stored as the current text, then onTextChange runs. The owner sets the label's
    colours, editing mode and text directly. Message thread only. */
class QVTL_SettingsTextEditor : public juce::Component
{
public:
    /** The number is kept for the owner; the field does not use it. */
    explicit QVTL_SettingsTextEditor (int ownerTag);

    const juce::String& getCurrentText() const noexcept { return currentText; }
    int getOwnerTag() const noexcept { return ownerTag; }

    void resized() override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onTextChange;
    juce::Label label;

private:
    const int ownerTag;
    juce::String currentText;
    QVTL_SettingsFieldLayout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_SettingsTextEditor)
};
