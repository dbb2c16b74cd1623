// Every hub built in this test binary reads and writes its per-user settings in a folder of its
// own, never in the user's real settings file.

#include "hub/processor/QvSettingsFile.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
class SettingsFileTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // CTest starts many processes of this binary at once: the folder is made atomically with a
        // unique name, not merely looked up as free.
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("qv_hub_settings_XXXXXX")
                           .getFullPathName()
                           .toStdString();
        ASSERT_NE (::mkdtemp (pattern.data()), nullptr);

        folder = juce::File (pattern);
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
