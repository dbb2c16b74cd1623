/*
 * Creates one radio button per caption, adds them to a screen and lays them out in a row. Each
 * button's click reports its index through onChosen, while select sets the states silently.
 */
#include "QVTL_ScreenModeButtons.h"

QVTL_ScreenModeButtons::QVTL_ScreenModeButtons (const juce::StringArray& captions, int radioGroupId)
{
    for (int i = 0; i < captions.size(); ++i)
    {
        auto button = std::make_unique<QVTL_ConvexButton>();
        button->setClickingTogglesState (true);
        button->setName (captions[i]);
        button->setRadioGroupId (radioGroupId);
        button->setAlwaysOnTop (true);

        auto& b = *button;
        // The reference stays valid because each button lives on the heap, owned by the vector,
        // even when the vector grows. Only a click that leaves this button on reports; a button
        // the radio group switches off stays silent.
        b.onClick = [this, &b, i]
        {
            if (b.getToggleState() && onChosen)
                onChosen (i);
        };
        buttons.push_back (std::move (button));
    }
}

void QVTL_ScreenModeButtons::addTo (juce::Component& screen)
{
    for (auto& b : buttons)
    {
        screen.addAndMakeVisible (*b);
        b->addMouseListener (&screen, true);
    }
}

void QVTL_ScreenModeButtons::layOut()
{
    auto x = firstX;
    for (auto& b : buttons)
    {
        b->setBounds (x, top, buttonSize, buttonSize);
        // The first button sits at x 92, the next at 157, then 222.
        x = b->getRight() + gap;
    }
}

void QVTL_ScreenModeButtons::select (int index)
{
    // An index outside the row returns before any button is touched.
    if (! juce::isPositiveAndBelow (index, size()))
        return;

    for (int i = 0; i < size(); ++i)
        buttons[(size_t) i]->setToggleState (i == index, juce::dontSendNotification);
}
