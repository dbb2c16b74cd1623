#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class Drak_PluginInstance;

/** The main phase meter of a correlation screen: a horizontal track from -1 (red) through 0
    (yellow) to +1 (green) with a pointer, in the PhaseRuller child, on a dark chart.

    The screen hands it the wide-band correlation once per display frame (updatePhase), which moves
    the pointer half way toward the reading and keeps it on the track. The pointer is all it
    changes: the unit's phase parameter is computed by the hardware side from the correlation
    response itself, so it has one writer and runs while the window is closed.

    Thread contract: message thread only.
*/
class QVTL_SCorrelChart : public juce::Component
{
public:
    class PhaseRuller : public juce::Component
    {
    public:
        explicit PhaseRuller (const float& chartScale);

        void resized() override;
        void paint (juce::Graphics& g) override;

        /** 0 at the -1 end, 1 at the +1 end. */
        float pointerPosition = 0.5f;

        float getTrackLeft() const noexcept { return x0; }
        float getTrackRight() const noexcept { return x1; }
        juce::Rectangle<float> getTrack() const noexcept { return track; }
        juce::Label& getLabel (int i) noexcept { return labels[(size_t) i]; }
        /** The pointer outline at the track's left end (the pointer at 0). */
        const juce::Path& getPointer() const noexcept { return pointer; }

    private:
        const float& scale;
        float x0 = 0.0f, x1 = 0.0f, length = 0.0f;
        juce::Path pointer;
        std::array<juce::Rectangle<float>, 3> ticks;
        juce::Rectangle<float> track;
        juce::ColourGradient trackGradient;
        std::array<juce::Label, 3> labels; // "-1", "phase", "+1"

        JUCE_DECLARE_NON_COPYABLE (PhaseRuller)
    };

    QVTL_SCorrelChart (Drak_PluginInstance& processor, int screen);

    /** The display-frame step, from the screen: the pointer goes half way toward the wide-band
        correlation m (-1 to +1), held on the track. NaN reads as 0. */
    void updatePhase (float m);

    void resized() override;
    void paint (juce::Graphics& g) override;

    PhaseRuller& getPhaseRuller() noexcept { return phaseRuller; }

private:
    float scale = 1.0f;
    PhaseRuller phaseRuller { scale };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_SCorrelChart)
};
