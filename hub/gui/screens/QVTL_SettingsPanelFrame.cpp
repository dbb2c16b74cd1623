/*
 * Draws a settings panel in one of three looks and closes it on a click outside its card. open
 * shows it and lifts it and its screen to the front. close either hides it or, once a tab button
 * was given through useToggleArrangement, switches that button off and leaves the hiding to the
 * button's handler. paint relies on card, titleBar and outline, which are set from outside; the
 * outline only after rebuildOutline.
 */
#include "QVTL_SettingsPanelFrame.h"

#include "gui_toolkit/QVTL_Colours.h"

QVTL_SettingsPanelFrame::QVTL_SettingsPanelFrame (Drak_ScreenInterface& screen,
                                                  Drak_ParamsManager* manager,
                                                  Look l)
    : owner (screen), params (manager), look (l)
{
    // Not opaque, so in the overlay look the dimmed screen shows through.
    setOpaque (false);
}

void QVTL_SettingsPanelFrame::bringToFront (juce::Component& c)
{
    // Clearing and setting the flag again moves the component in front of its siblings, even when
    // it was already on top.
    c.setAlwaysOnTop (false);
    c.setAlwaysOnTop (true);
}

void QVTL_SettingsPanelFrame::open()
{
    setVisible (true);
    bringToFront (*this);

    if (auto* screen = getParentComponent())
        bringToFront (*screen);
}

void QVTL_SettingsPanelFrame::close()
{
    // Switching the tab off with notification runs its handler, which slides the panel out; the
    // panel stays visible until that slide ends.
    if (toggle != nullptr)
    {
        toggle->setToggleState (false, juce::sendNotification);
        return;
    }

    setVisible (false);
    setAlwaysOnTop (false);
}

void QVTL_SettingsPanelFrame::rebuildOutline()
{
    outline.clear();
    // Inset by 1 px on every side; an 800 x 480 panel gives (1, 1, 798, 478).
    outline.addRoundedRectangle (1.0f,
                                 1.0f,
                                 (float) getWidth() - 2.0f,
                                 (float) getHeight() - 2.0f,
                                 cornerSize,
                                 cornerSize,
                                 true,
                                 true,
                                 true,
                                 true);
}

bool QVTL_SettingsPanelFrame::isInsideCard (juce::Point<int> p) const noexcept
{
    const auto x = (float) p.x, y = (float) p.y;
    // The right and bottom edges are outside: for a card at x 100 of width 200, x 299 is inside
    // and x 300 is not.
    return x >= card.getX() && y >= card.getY() && x < card.getRight() && y < card.getBottom();
}

void QVTL_SettingsPanelFrame::mouseDown (const juce::MouseEvent& e)
{
    // a click that starts in the dock strip opens the dock, never closes a panel
    if (owner.mMouseOverDockStrip || e.eventComponent != this || isInsideCard (e.getPosition()))
        return;

    close();
}

void QVTL_SettingsPanelFrame::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    if (look == Look::overlay)
    {
        g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground].withAlpha ((juce::uint8) 0xbf));
        g.setColour (juce::Colour (0xbf000000));
        g.fillRoundedRectangle (card, cornerSize);
        g.setColour (QVTL_GuiColours[QVTL_GuiColourId::dimText]);
        g.drawRoundedRectangle (card, cornerSize, outlineThickness);
    }
    else
    {
        // The gradient runs from the bottom left (0, h) to the top right (w, 0).
        g.setGradientFill (juce::ColourGradient (QVTL_RoleColours[QVTL_RoleColourId::panelCardLight],
                                                 0.0f,
                                                 h,
                                                 QVTL_RoleColours[QVTL_RoleColourId::panelCardDark],
                                                 w,
                                                 0.0f,
                                                 false));

        // The outline look paints only when something is to be drawn and the outline has been
        // built; otherwise the card is left empty.
        if (look == Look::cardFilled)
            g.fillAll();
        else if (! g.getClipBounds().isEmpty() && ! outline.isEmpty())
            g.fillPath (outline);
    }

    g.setColour (QVTL_GuiColours[QVTL_GuiColourId::fieldBackground]);
    g.fillRoundedRectangle (titleBar, cornerSize * 0.5f);

    g.setColour (QVTL_GuiColours[QVTL_GuiColourId::text]);
    g.setFont (juce::Font (textHeight));
    g.drawText (title, titleBar.toNearestInt(), juce::Justification::centred, true);

    // Rows without a control are skipped; a label's width is the panel width over its divisor, for
    // 800 px 400 at 2 and 533 at 1.5.
    for (const auto& row : rows)
    {
        if (row.control == nullptr)
            continue;

        g.drawText (row.text,
                    (int) labelColumn,
                    row.control->getY(),
                    juce::roundToInt (w / row.widthDivisor),
                    row.control->getHeight(),
                    juce::Justification::centredLeft,
                    true);
    }
}
