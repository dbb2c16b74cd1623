#include "framework/plugin/QvHostCallLock.h"
#include "hub/gui/editor/Drak_PluginEditor.h"
#include "hub/hardware/link/Drak_HidManagerLink.h"
#include "hub/processor/Drak_PluginInstance.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // A host thread builds the processor while the wrapper's message thread runs: none of the
    // timers the parts start may fire on a half-built processor.
    const juce::QvHostCallLock lock;
    Drak_HidManagerLink::install();
    Drak_PluginEditor::install();
    return new Drak_PluginInstance();
}
