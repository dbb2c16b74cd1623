/*
 * Shared drawing helpers for the toolkit's widgets. SymbolUnits scales a symbol designed for a
 * fixed height to a widget's real height, setBareLabelColours leaves a label with nothing but its
 * text colours, and there are two button painters. Each painter fills the face first and then the
 * symbol. It then passes the same face path to the private shade helper, so the pressed or hovered
 * shade lies on top of everything and covers only the face.
 */
#include "QvWidgetStyle.h"

#include "QVTL_Colours.h"
#include "QvDrawing.h"

namespace juce::qv
{
// Scale is height over design height: a widget 30 px high with the default 40 px design gets 0.75.
// The centre comes from width and height only, not from the widget's position, so it is in local
// coordinates.
SymbolUnits::SymbolUnits (const Component& widget, float designHeight)
    : width ((float) widget.getWidth())
    , height ((float) widget.getHeight())
    , scale (height / designHeight)
    , centre (width * 0.5f, height * 0.5f)
{
}

void setBareLabelColours (Label& label, Colour text, Colour textWhileEditing)
{
    label.setColour (Label::textColourId, text);
    label.setColour (Label::textWhenEditingColourId, textWhileEditing);

    // The four background and outline colours, editing or not, all become fully transparent, so
    // only the text shows over the frame drawn underneath.
    for (auto id : { Label::backgroundColourId,
                     Label::outlineColourId,
                     Label::backgroundWhenEditingColourId,
                     Label::outlineWhenEditingColourId })
        label.setColour (id, Colours::transparentBlack);
}

namespace
{
    // the dark shades over a button held down or under the pointer
    void fillButtonShade (Graphics& g, const Path& face, bool over, bool down)
    {
        using namespace QVTL_RoleColourId;
        // The pressed and hover shade colours are read from the role palette at each paint, not
        // stored in the button.
        fillPressShade (g, face, over, down, QVTL_RoleColours[pressedShade], QVTL_RoleColours[hoverShade]);
    }
} // namespace

void paintDarkFaceButton (Graphics& g,
                          const Path& face,
                          std::initializer_list<const Path*> symbol,
                          bool over,
                          bool down)
{
    g.setColour (Colour (0xaa333333));
    g.fillPath (face);
    g.setColour (QVTL_GuiColours[QVTL_GuiColourId::text]);
    for (auto* path : symbol)
        g.fillPath (*path);
    // Drawn last, so the shade lies over the symbol as well as the face.
    fillButtonShade (g, face, over, down);
}

void paintConvexButton (Graphics& g,
                        const Path& face,
                        const Path& ring,
                        const Path& symbol,
                        bool lit,
                        bool over,
                        bool down)
{
    g.setColour (Colour (lit ? 0xbb666666 : 0xbb333333));
    g.fillPath (face);
    g.setColour (QVTL_GuiColours[QVTL_GuiColourId::black]);
    g.fillPath (ring);
    g.setColour (Colour (0xccffffff));
    g.fillPath (symbol);
    fillButtonShade (g, face, over, down);
}

} // namespace juce::qv
