/*
 * A ruler owns a label strip but places it in its own parent as a front-most sibling, so labels
 * can overhang the ruler's ends. The strip follows the ruler's parent changes and visibility. The
 * horizontal ruler draws tick lines and a dark band; its strip draws the numbers through the same
 * law. The strip reads the ruler's mode through a reference each paint, so a mode change shows at
 * the next repaint of the strip.
 */
#include "K_MeterRullerHorizontal.h"

#include "gui_toolkit/QVTL_Colours.h"

Drak_MeterRuller::Drak_MeterRuller (std::unique_ptr<RullerTextComponent> strip)
    : labelStrip (std::move (strip))
{
    labelStrip->setInterceptsMouseClicks (false, false);
}

Drak_MeterRuller::~Drak_MeterRuller()
{
    // Detached before the unique_ptr deletes it, so the parent keeps no pointer to a deleted
    // child.
    if (auto* parent = labelStrip->getParentComponent())
        parent->removeChildComponent (labelStrip.get());
}

void Drak_MeterRuller::visibilityChanged() { labelStrip->setVisible (isVisible()); }

void Drak_MeterRuller::parentHierarchyChanged()
{
    if (auto* parent = getParentComponent())
    {
        // Added hidden; visibility is set below.
        if (labelStrip->getParentComponent() != parent)
            parent->addChildComponent (labelStrip.get());
        labelStrip->toFront (false);
    }
    else if (auto* old = labelStrip->getParentComponent())
    {
        old->removeChildComponent (labelStrip.get());
    }
    labelStrip->setVisible (isVisible());
}

//==============================================================================
K_MeterRullerHorizontal::RullerTextComponentHorizontal::RullerTextComponentHorizontal (
    const int& rulerMode,
    const DbToDimensionTranslator& law)
    : mode (rulerMode), translator (law)
{
}

juce::Array<float> K_MeterRullerHorizontal::RullerTextComponentHorizontal::levelsForMode (int mode)
{
    // Every mode has -24 ... 12; 14 is added for modes 1 and 2, and 16, 18 and 20 for mode 2.
    juce::Array<float> levels { -24.0f, -20.0f, -16.0f, -12.0f, -8.0f, -4.0f,
                                0.0f,   4.0f,   6.0f,   8.0f,   10.0f, 12.0f };
    if (mode == 1 || mode == 2)
        levels.add (14.0f);
    if (mode == 2)
        levels.addArray (juce::Array<float> { 16.0f, 18.0f, 20.0f });
    return levels;
}

juce::StringArray K_MeterRullerHorizontal::RullerTextComponentHorizontal::textsForMode (int mode)
{
    juce::StringArray texts;
    for (const float level : levelsForMode (mode))
        texts.add (level == 0.0f ? juce::String ("0(85)") : juce::String ((int) level));
    return texts;
}

void K_MeterRullerHorizontal::RullerTextComponentHorizontal::paintLabels (juce::Graphics& g)
{
    const int boxWidth = textBoxSize.x, boxHeight = textBoxSize.y;
    g.setColour (QVTL_GuiColours[QVTL_GuiColourId::text]);
    // Font height is 10/12 of the box: 18 px boxes give 15.
    g.setFont ((float) boxHeight * 10.0f / 12.0f);

    const auto levels = levelsForMode (mode);
    const auto texts = textsForMode (mode);
    for (int i = 0; i < levels.size(); ++i)
    {
        // The box's left edge is the scale position; with the strip starting 25 px left of the
        // ruler and 50 px boxes, a level at ruler x 100 gets a box from strip x 100 to 150,
        // centred on ruler x 100.
        const int x = (int) translator.dbToDimension (levels[i]);
        g.drawFittedText (texts[i], x, 0, boxWidth, boxHeight, juce::Justification::centred, 1);
    }
}

//==============================================================================
K_MeterRullerHorizontal::K_MeterRullerHorizontal (const DbToDimensionTranslator& law)
    : Drak_MeterRuller (std::make_unique<RullerTextComponentHorizontal> (mode, law)), translator (law)
{
}

juce::Array<float> K_MeterRullerHorizontal::tickPositions() const
{
    juce::Array<float> positions;
    // Out-of-range modes get no ticks.
    if (mode < 0 || mode > 2)
        return positions;

    const int top = mode == 0 ? 12 : (mode == 1 ? 14 : 20);
    // Mode 1 gives (14 + 24) / 2 + 1 = 20 ticks.
    for (int level = -24; level <= top; level += 2)
        positions.add (translator.dbToDimension ((float) level));
    return positions;
}

void K_MeterRullerHorizontal::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();
    g.setColour (QVTL_MeterColours[QVTL_MeterColourId::scaleLine]);
    g.drawLine (0.0f, 0.0f, 0.0f, h, lineThickness);
    for (const float x : tickPositions())
        g.drawLine (x, 0.0f, x, h, lineThickness);

    // The band is painted over the lines, so ticks show only above and below it.
    g.setColour (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
    g.fillRect (band);
}

void K_MeterRullerHorizontal::resized()
{
    const int w = getWidth(), h = getHeight();
    lineThickness = 1.0f;
    rulerHeight = (float) h;
    // A 30 px band centred vertically; heights under 30 put its top above the ruler.
    band = { 0, juce::roundToInt ((h - 30) / 2.0), w, 30 };

    // The constructor always supplies this strip type, so the cast holds.
    auto& strip = static_cast<RullerTextComponentHorizontal&> (getLabelStrip());
    strip.textBoxSize = { 50, 18 };
    // Bounds are in the parent's coordinates, extending 25 px past each ruler end and centred
    // vertically inside the band.
    strip.setBounds (getX() - 25, getY() + juce::roundToInt ((h - 18) / 2.0), w + 50, 18);
}
