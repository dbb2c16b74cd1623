#pragma once

#include "Drak_ScreenInterface.h"

#include "framework/core/QvParamsManager.h"

#include <vector>

class Drak_ParamsManager;

/** The frame every settings panel of a screen is built on: its look, its title bar, its row
    labels and how a click on it closes it.

    Looks: the card look fills the panel-card gradient of the role colours (bottom left to top
    right), either into the outline path (the panel but a 1 px border, rounded) or
    over the whole panel; the overlay look dims the whole screen and draws a dark outlined card.
    Both draw the title bar (set A's field background) with the title in set A's text at height 18, and each row's
    label beside its control, from the label column.

    A mouse-down on the panel itself closes it unless the pointer is in the view's dock strip or
    the click lies inside the card (right and bottom edges excluded). The gear screens hide their
    panel; the screens with a settings tab switch the tab off, whose handler slides the panel out.

    Thread contract: message thread only.
*/
class QVTL_SettingsPanelFrame : public juce::Component
{
public:
    enum class Look
    {
        cardInOutline, // gradient in the outline path
        cardFilled, // gradient over the whole panel
        overlay // the screen dimmed, a dark card outlined
    };

    /** A label drawn at the label column, with its control's y and height, as wide as the panel's
        width divided by widthDivisor (rounded). */
    struct Row
    {
        juce::String text;
        juce::Component* control = nullptr;
        float widthDivisor = 2.0f;
    };

    static constexpr float textHeight = 18.0f;

    QVTL_SettingsPanelFrame (Drak_ScreenInterface& owner, Drak_ParamsManager* params, Look look);

    /** From now on a click outside the card switches the tab off (with notification) instead of
        hiding the panel. */
    void useToggleArrangement (juce::Button& settingsTab) noexcept { toggle = &settingsTab; }

    /** Shows the panel and brings it, and then its screen, in front of their siblings. */
    void open();

    /** Gear arrangement: hides the panel and lowers it; toggle arrangement: switches the tab off. */
    void close();

    /** Rebuilds the outline path as (1, 1, w - 2, h - 2), rounded by the corner size. */
    void rebuildOutline();

    /** True when the point (whole pixels) lies inside the card. */
    bool isInsideCard (juce::Point<int> point) const noexcept;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    Drak_ScreenInterface& getOwner() noexcept { return owner; }

    Drak_ScreenInterface& owner;
    Drak_ParamsManager* params = nullptr;
    const Look look;

    float outlineThickness = 1.0f;
    float cornerSize = 5.0f;
    float labelColumn = 190.0f;
    juce::Rectangle<float> card, titleBar;
    juce::Path outline;
    juce::String title;
    std::vector<Row> rows;

private:
    static void bringToFront (juce::Component& c);

    juce::Button* toggle = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_SettingsPanelFrame)
};
