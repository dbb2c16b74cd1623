#include "node/DrakNodePluginInstance.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new DrakNodePluginInstance(); }
