#include "QvWidgetStyle.h"

#include "QVTL_Colours.h"
#include "QvDrawing.h"

namespace juce::qv
{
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

    for (auto id : { Label::backgroundColourId,
                     Label::outlineColourId,
                     Label::backgroundWhenEditingColourId,
                     Label::outlineWhenEditingColourId })
        label.setColour (id, Colour (0x00000000));
}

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
    fillPressShade (g, face, over, down, Colour (0x88000000), Colour (0x44000000));
}

} // namespace juce::qv
