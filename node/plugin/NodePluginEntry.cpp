#include "node/editor/DrakNodeAudioProcessorEditor.h"
#include "node/processor/DrakNodePluginInstance.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    DrakNodeAudioProcessorEditor::install();
    return new DrakNodePluginInstance();
}
