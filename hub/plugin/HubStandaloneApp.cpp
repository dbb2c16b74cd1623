// The standalone hub: JUCE's standalone window around the hub, as an application that keeps its
// session through every clean stop and meters its input from the start.

#include "platform/StopSignalPipe.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
class HubStandaloneApp final : public juce::JUCEApplication
{
public:
    HubStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        auto* settings = appProperties.getUserSettings();

        // The hub's outputs are silent here (it plays nothing), so its input cannot feed back:
        // it is live from the start, also where an earlier start stored it muted.
        settings->setValue ("shouldMuteInput", false);

        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            settings,
            false);

        // no "mute input" switch in the audio settings: there is no loop to guard against
        mainWindow->pluginHolder->processorHasPotentialFeedbackLoop = false;
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        // Every way out ends here (the close button, a stop signal, a quit from anywhere else):
        // the session is saved once the loop has stopped, before the hub goes.
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        // an open dialog is closed first; the quit comes again once it has gone
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = getInstance())
                                                 app->systemRequestedQuit();
                                         });
            return;
        }

        quit();
    }

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;

    // Ctrl+C and SIGTERM stop the application as its close button does; installed before the
    // window opens, so a signal during the start waits for the loop instead of ending the process.
    juce::qv::platform::StopSignalPipe stopSignals { [this] { systemRequestedQuit(); } };
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication() { return new HubStandaloneApp(); }
