#pragma once

#include "gui_toolkit/QVTL_PanelColourSwatch.h"
#include "gui_toolkit/QVTL_ParamBinding.h"
#include "hub/node_link/NodeEntry.h"

/** A colour row that edits a colour parameter of its screen (the clock's colours, the LED-bar
    meter's): it starts at the default node colour, and its binding shows the parameter and writes
    a picked RGB to it with no listener left out, so the row shows the colour as the parameter
    keeps it. The panel decides when it follows.

    Thread contract: message thread only.
*/
class QVTL_ColourParamSwatch : public QVTL_PanelColourSwatch
{
public:
    QVTL_ColourParamSwatch (juce::QvParamsManager& params, int paramId)
        : QVTL_PanelColourSwatch (juce::NodeEntry::defaultColour), binding (*this, params, paramId)
    {
    }

    QVTL_ColourSwatchBinding binding;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_ColourParamSwatch)
};
