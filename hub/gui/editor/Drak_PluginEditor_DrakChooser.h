#pragma once

#include "Drak_ChooserPanel.h"
#include "Drak_PluginEditor.h"

/** The band under the screens that opens and closes with "IS METER CHOOSER PANEL OPENED": the
    chooser panel (meter-type palette, resizer bar, node list), laid out at 1224 x 250 units and
    scaled by the editor's transform. The editor places, shows, hides and slides it (component ID
    "DRAK_CHOOSER"); what it holds is the panel's.

    Thread contract: message thread only.
*/
class Drak_PluginEditor::DrakChooser : public Drak_ChooserPanel
{
public:
    explicit DrakChooser (Drak_PluginEditor& editor);
    ~DrakChooser() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrakChooser)
};
