#pragma once

#include "K_MeterDbToDimensionTranslator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A meter's scale. Its numbers live on a strip that is a sibling of the ruler in the ruler's
    parent (on top), so they can reach beyond the ruler's ends; the strip shows while the ruler
    shows. Message thread only. */
class Drak_MeterRuller : public juce::Component
{
public:
    /** The strip of scale numbers; its paint is the owner's label drawing. */
    class RullerTextComponent : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override { paintLabels (g); }

    protected:
        virtual void paintLabels (juce::Graphics& g) = 0;
    };

    ~Drak_MeterRuller() override;

    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    RullerTextComponent& getLabelStrip() noexcept { return *labelStrip; }

protected:
    explicit Drak_MeterRuller (std::unique_ptr<RullerTextComponent> strip);

    std::unique_ptr<RullerTextComponent> labelStrip;
};

/** The K-meter's horizontal scale: tick marks every 2 dB from -24 to full scale above and below
    a dark band, and the numbers -24 ... +K on the strip ("0(85)" at the K reference). A mode
    outside 0..2 draws no ticks and the numbers up to 12, while the law reads it as K-20.

    The strip is laid out so a text box placed at a scale position in strip coordinates is centred
    on the same position of the ruler. Message thread only.
*/
class K_MeterRullerHorizontal : public Drak_MeterRuller
{
public:
    class RullerTextComponentHorizontal : public RullerTextComponent
    {
    public:
        RullerTextComponentHorizontal (const int& rulerMode, const DbToDimensionTranslator& law);

        /** The texts the strip draws for a mode, in order, with the level each stands for. */
        static juce::StringArray textsForMode (int mode);
        static juce::Array<float> levelsForMode (int mode);

        juce::Point<int> textBoxSize { 30, 14 };

    protected:
        void paintLabels (juce::Graphics& g) override;

    private:
        const int& mode;
        const DbToDimensionTranslator& translator;
    };

    explicit K_MeterRullerHorizontal (const DbToDimensionTranslator& law);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Tick positions of the current mode (ruler pixels): every 2 dB from -24 to full scale. */
    juce::Array<float> tickPositions() const;

    int mode = 1;
    float lineThickness = 1.0f;
    float rulerHeight = 0.0f;
    juce::Rectangle<int> band;

private:
    const DbToDimensionTranslator& translator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (K_MeterRullerHorizontal)
};
