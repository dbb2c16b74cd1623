#include "hub/processor/Drak_PluginInstance.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new Drak_PluginInstance(); }
