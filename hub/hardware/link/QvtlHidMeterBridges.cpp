#include "QvtlHidMeterBridges.h"

#include "hub/processor/Drak_PluginInstance.h"

void QvtlHidMeterBridges::build (Drak_PluginInstance& processor, int screen)
{
    juce::ignoreUnused (processor, screen);
}
