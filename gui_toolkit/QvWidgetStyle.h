#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce::qv
{
/** The size of a widget whose symbol is designed for a fixed height (40 px for the back, eye and
    gear buttons): its width, height, centre and the scale height / design height. */
struct SymbolUnits
{
    explicit SymbolUnits (const Component& widget, float designHeight = 40.0f);

    float width, height, scale;
    Point<float> centre;
};

/** Gives a label the text colours and clears its background and outline, editing or not: the
    look of the value boxes and text rows drawn over a frame of their own. */
void setBareLabelColours (Label& label, Colour text, Colour textWhileEditing);

/** The small dark-faced buttons (gear, eye tab): the face in translucent grey, the symbol paths in
    set A colour 0, then the shade of a pressed or hovered button over the face. */
void paintDarkFaceButton (Graphics& g,
                          const Path& face,
                          std::initializer_list<const Path*> symbol,
                          bool over,
                          bool down);

/** The convex buttons (the toolkit's convex button, the loudness pause button): the face in
    translucent grey, lighter while lit, the ring in black, the symbol in translucent white, then
    the shade of a pressed or hovered button over the face. */
void paintConvexButton (Graphics& g,
                        const Path& face,
                        const Path& ring,
                        const Path& symbol,
                        bool lit,
                        bool over,
                        bool down);

} // namespace juce::qv
