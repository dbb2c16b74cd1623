// Every hub built in this test binary reads and writes its per-user settings in a folder of its
// own, never in the user's real settings file.

#include "TemporaryFolder.h"
#include "hub/processor/QvSettingsFile.h"

#include <gtest/gtest.h>

namespace
{
class SettingsFileTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        folder = qvtest::makeTemporaryFolder ("qv_hub_settings");
        ASSERT_TRUE (folder.isDirectory());
        juce::QvSettingsFile::setLocationOverride (
            folder.getChildFile ("Quorvane").getChildFile ("QV_Dialrack.qvs"));
    }

    void TearDown() override
    {
        juce::QvSettingsFile::deleteInstance();
        juce::QvSettingsFile::setLocationOverride (juce::File());
        folder.deleteRecursively();
    }

private:
    juce::File folder;
};

[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment (new SettingsFileTestEnvironment());
} // namespace
