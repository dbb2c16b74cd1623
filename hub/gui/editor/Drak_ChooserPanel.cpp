/*
 * Lays out the palette, the bar and the node list with a StretchableLayoutManager, and keeps the
 * bar in step with a non-automatable parameter. resized writes the current share back to the
 * parameter, and a change of the parameter moves the bar and lays the panel out again.
 * lastBarPosition holds the last applied position in design pixels; it is -1 until a position is
 * known.
 */
#include "Drak_ChooserPanel.h"

#include "gui_toolkit/QvRounding.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"

#include <cmath>

namespace
{
namespace ParamId = Drak_ParamId;

constexpr double defaultShare = 0.3;
// With the bar width at 8, maximumShare is 0.75 - 8/1224, which makes the bar's largest position
// 918 - 8 = 910.
constexpr float minimumShare = 0.25f;
// the palette may take three quarters, less the bar, so the bar itself still fits
constexpr float maximumShare =
    0.75f - (float) Drak_ChooserPanel::barWidth / (float) Drak_ChooserPanel::designWidth;
} // namespace

Drak_ChooserPanel::Drak_ChooserPanel (Drak_EditorServices& editor, Drak_ParamsManager& manager)
    : params (manager), palette (editor, manager), resizerBar (&layout, 1, true), nodeList (editor)
{
    components[0] = &palette;
    components[1] = &resizerBar;
    components[2] = &nodeList;

    addAndMakeVisible (palette);
    addAndMakeVisible (resizerBar);
    addAndMakeVisible (nodeList);

    // negative sizes are shares of the panel's width
    layout.setItemLayout (0, -0.25, -0.75, -0.3);
    layout.setItemLayout (1, barWidth, barWidth, barWidth);
    layout.setItemLayout (2, -0.25, -0.75, -0.7);

    registration = params.addNonAutomatableParamListener (this, ParamId::chooserLayoutBarPosition);
}

Drak_ChooserPanel::~Drak_ChooserPanel() { registration.reset(); }

int Drak_ChooserPanel::barPositionFor (const juce::var& share)
{
    // Any non-finite value, such as NaN or infinity, falls back to 0.3. For example, a share of
    // 0.3 gives 367.2, which rounds to 367; a share of 0.9 is limited to 910, and 0.1 is limited
    // to 306.
    auto p = (float) (double) share;
    if (! std::isfinite (p))
        p = (float) defaultShare;

    return juce::qv::roundHalfEven (juce::jlimit (minimumShare, maximumShare, p) * (float) designWidth);
}

void Drak_ChooserPanel::resized()
{
    // A zero size is skipped, so the pending restore waits for the first real size.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    layout.layOutComponents (components, 3, 0, 0, getWidth(), getHeight(), false, true);

    // the stored split waits for the first size, so a new window keeps it instead of the default
    if (! std::exchange (laidOut, true) && lastBarPosition >= 0)
    {
        layout.setItemPosition (1, lastBarPosition);
        layout.layOutComponents (components, 3, 0, 0, getWidth(), getHeight(), false, true);
    }

    const auto share = layout.getItemCurrentAbsoluteSize (0) / (double) designWidth;
    params.setNonAutomatableValue (this, ParamId::chooserLayoutBarPosition, share);
    // The share is limited and rounded the same way as incoming values, so a later notice of this
    // share compares equal and does nothing.
    lastBarPosition = barPositionFor (share);
}

void Drak_ChooserPanel::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    if (index != ParamId::chooserLayoutBarPosition)
        return;

    const auto position = barPositionFor (value);
    if (position == lastBarPosition)
        return;

    lastBarPosition = position;

    // Until the panel has a size, the position is only stored; the first resized applies it.
    if (getWidth() > 0 && getHeight() > 0)
    {
        layout.setItemPosition (1, position);
        resized();
    }
}
