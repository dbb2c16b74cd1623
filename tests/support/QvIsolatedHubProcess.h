#pragma once

#include "hub/node_link/Drak_NodesManager.h"
#include "hub/processor/QvSettingsFile.h"

#include <sys/mman.h>
#include <unistd.h>

namespace qvtest
{
/** For programs that build hubs outside the test binaries (benchmarks, fuzz targets): while it
    exists every hub keeps its settings in a temporary folder and opens a shared segment named
    after the process, so it never meets the user's settings or a hub the user runs. Build it
    before the first hub and let it go after the last. */
class IsolatedHubProcess
{
public:
    explicit IsolatedHubProcess (const juce::String& purpose)
        : settings (juce::File::createTempFile ("qv-" + purpose + "-settings"))
        , segmentName ("/com.quorvane." + purpose + ".hub." + juce::String (getpid()))
    {
        juce::QvSettingsFile::setLocationOverride (settings.getChildFile ("QV_Dialrack.qvs"));
        Drak_NodesManager::setSegmentNameOverride (segmentName);
    }

    ~IsolatedHubProcess()
    {
        juce::QvSettingsFile::deleteInstance();
        settings.deleteRecursively();
        shm_unlink (segmentName.toRawUTF8());
    }

private:
    const juce::File settings;
    const juce::String segmentName;

    JUCE_DECLARE_NON_COPYABLE (IsolatedHubProcess)
};
} // namespace qvtest
