#pragma once

#include "Drak_MeterTypesPanel.h"
#include "Drak_NodesListViewPort.h"

#include "framework/core/QvParamsManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Drak_EditorServices;
class Drak_ParamsManager;

/** The band under the screens where the user picks meters and nodes: the meter-type palette on
    the left, a vertical resizer bar, the node list on the right. It is always laid out at
    1224 x 250; its owner scales it with a transform.

    The split follows "DRAK CHOOSER LAYOUT BAR POSITION" (the palette's width / 1224, limited so
    that palette and list keep a quarter each and the bar still fits) both ways: every layout
    writes the share back, and a new value moves the bar. A window opens at the stored split.

    Thread contract: message thread only.
*/
class Drak_ChooserPanel
    : public juce::Component
    , public juce::QvParamsManager::NonAutomatableParamListener
{
public:
    static constexpr int designWidth = 1224;
    static constexpr int designHeight = 250;
    static constexpr int barWidth = 8;

    Drak_ChooserPanel (Drak_EditorServices& editor, Drak_ParamsManager& params);
    ~Drak_ChooserPanel() override;

    void resized() override;
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;

    /** The bar position in design pixels for a stored share: limited to 0.25 .. 0.75 - 8/1224
        (a share that is no number reads as the default 0.3). */
    static int barPositionFor (const juce::var& share);

    Drak_MeterTypesPanel& getPalette() noexcept { return palette; }
    juce::StretchableLayoutResizerBar& getResizerBar() noexcept { return resizerBar; }
    Drak_NodesListViewPort& getNodeList() noexcept { return nodeList; }
    int getLastBarPosition() const noexcept { return lastBarPosition; }

private:
    Drak_ParamsManager& params;
    juce::StretchableLayoutManager layout;
    Drak_MeterTypesPanel palette;
    juce::StretchableLayoutResizerBar resizerBar;
    Drak_NodesListViewPort nodeList;
    juce::Component* components[3];
    int lastBarPosition = -1;
    bool laidOut = false;

    juce::QvParamsManager::NonAutomatableListenerHandle registration;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Drak_ChooserPanel)
};
