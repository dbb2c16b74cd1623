#include "hub/gui/editor/Drak_PluginEditor.h"
#include "hub/hardware/link/Drak_HidManagerLink.h"
#include "hub/processor/Drak_PluginInstance.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    Drak_HidManagerLink::install();
    Drak_PluginEditor::install();
    return new Drak_PluginInstance();
}
