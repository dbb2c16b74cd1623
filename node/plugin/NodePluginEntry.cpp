#include "framework/plugin/QvHostCallLock.h"
#include "node/editor/DrakNodeAudioProcessorEditor.h"
#include "node/processor/DrakNodePluginInstance.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // A host thread builds the processor while the wrapper's message thread runs: none of the
    // timers the parts start may fire on a half-built processor.
    const juce::QvHostCallLock lock;
    DrakNodeAudioProcessorEditor::install();
    return new DrakNodePluginInstance();
}
