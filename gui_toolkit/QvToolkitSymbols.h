#pragma once

#include <juce_graphics/juce_graphics.h>

/** The toolkit's vector symbols, kept as path data and loaded on request. Any thread. */
namespace juce::qv::symbols
{
Path menu();
Path undo();
Path redo();
Path leftArrow();
Path rightArrow();
Path usb();
/** Four tiles in a square: the meter-type chooser. */
Path meterChooser();

/** Shape 0..16 of one 16-segment cell: 0, 1 top bar (left, right half); 2, 3 right side (upper,
    lower); 4, 5 bottom bar (right, left half); 6, 7 left side (lower, upper); 8, 9 middle bar
    (left, right half); 10, 11 centre vertical (upper, lower); 12 to 15 diagonals (upper right,
    lower left, upper left, lower right); 16 the point. Empty outside 0..16. */
Path snapshotSegment (int index);
} // namespace juce::qv::symbols
