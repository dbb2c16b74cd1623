#pragma once

#include "gui_toolkit/QVTL_ConvexButton.h"

#include <functional>
#include <memory>
#include <vector>

/** The row of radio buttons along the bottom left of a metering screen that chooses one setting of
    the screen (the K-meter's scale, the LED-bar meter's type): 60 x 60 each, the first at
    (92, 402), each next one 5 px right of the one before, named by their captions.

    A click that leaves a button on reports its index through onChosen; select shows a value
    without reporting it, as a change from elsewhere does.

    Thread contract: message thread only.
*/
class QVTL_ScreenModeButtons
{
public:
    static constexpr int firstX = 92, top = 402, buttonSize = 60, gap = 5;

    QVTL_ScreenModeButtons (const juce::StringArray& captions, int radioGroupId);

    /** Adds the buttons to the screen, visible and kept on top; the screen hears the mouse over
        them. */
    void addTo (juce::Component& screen);
    void layOut();

    /** Button index on and the others off, without notification; an index outside the row
        changes nothing. */
    void select (int index);

    int size() const noexcept { return (int) buttons.size(); }
    QVTL_ConvexButton& operator[] (int index) noexcept { return *buttons[(size_t) index]; }

    std::function<void (int index)> onChosen;

private:
    std::vector<std::unique_ptr<QVTL_ConvexButton>> buttons;

    JUCE_DECLARE_NON_COPYABLE (QVTL_ScreenModeButtons)
};
