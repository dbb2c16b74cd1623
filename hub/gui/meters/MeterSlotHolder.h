#pragma once

namespace juce::qv
{
/** What the component that stands for a meter slot passes to its drop target
    (DragAndDropTarget_Meter): the slot parameter, the parameters that show the bound node's
    name, stereo flag and colour (-1: none), and the visibility modes of its name label and
    remove button.

    Each companion parameter has one kind: names are text, the level bars' stereo parameters are
    booleans, and the colour parameters are 32-bit ARGB integers. The registry alone writes the
    node colours of the K-meter, loudness, spectrum and correlation screens (484-491), so those
    holders pass no stereo and no colour parameter, and the LED-bar screen passes its colour
    parameters (362, 363) as colours.

    Pure; any thread.
*/
/** When a slot shows its node's name label; modes 0..3 mean the same for the remove button. */
namespace SlotLabelMode
{
    constexpr int whileBoundAndHovered = 0, whileBound = 1, whileHovered = 2, always = 3, leftAsItIs = 4;
}

/** When a slot shows its remove button. */
namespace SlotRemoveButtonMode
{
    constexpr int whileBoundAndHovered = 0, whileBound = 1, whileHovered = 2, always = 3,
                  whileBoundAndOverLabel = 4;
}

struct MeterSlotHolder
{
    int slotParamId = -1;
    int nameParamId = -1;
    int stereoParamId = -1;
    int colourParamId = -1;
    int labelMode = SlotLabelMode::whileBoundAndHovered;
    int removeButtonMode = SlotRemoveButtonMode::whileBoundAndHovered;
};

/** The holder of a meter-slot parameter (405-444). Any other id gives a holder without slot or
    companions, as the widget base uses. The VU cells get modes 0 and 0; their screen sets their
    modes at run time. */
MeterSlotHolder meterSlotHolderOf (int slotParamId) noexcept;
} // namespace juce::qv
