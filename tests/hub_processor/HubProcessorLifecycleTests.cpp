// The hub processor from construction to destruction: its starting state, prepare and release,
// the editors it makes, the host's track name and the process-wide objects instances share.

#include "BareHubEditor.h"
#include "HubProcessorTestAccess.h"
#include "ProcessorShellChecks.h"
#include "QvMessagePump.h"
#include "hub/processor/ChannelAudition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace
{
using Hub = Drak_PluginInstance;
using Access = Drak_PluginInstanceTestAccess;

bool preparedParameter (Hub& hub)
{
    return (bool) hub.getDrakParamsManager().getNonAutomatableValue (ParamId::preparedToPlay);
}

TEST (HubProcessorLifecycle, AFreshInstanceHasItsLabelRequestsAndAutoConnectTimer)
{
    Hub hub;

    EXPECT_EQ (hub.getInstanceLabel(), "Dialrack");
    EXPECT_FALSE (hub.isLabelFromHost());
    // the colour a hub has until it is given one, like a node's
    EXPECT_EQ (hub.getInstanceColour(), juce::NodeEntry::defaultColour);
    EXPECT_NE (hub.getNodesManager().getInstanceId(), 0u);
    EXPECT_TRUE (hub.getNodesManager().isTimerRunning());
    EXPECT_TRUE (hub.isTimerRunning (Hub::autoConnectTimerId));
    EXPECT_EQ (hub.getTimerInterval (Hub::autoConnectTimerId), 1000);
    EXPECT_FALSE (preparedParameter (hub));
    EXPECT_EQ (Access::worker (hub).getNumPipelines(), 0);
    EXPECT_FALSE (Access::worker (hub).isThreadRunning());

    for (const int screen : { 0, 1 })
    {
        const auto& requests = hub.getInternalMeterRequests (screen);
        EXPECT_EQ (requests.size(), 10u);
        for (const std::uint16_t bit :
             { 0x0001, 0x0002, 0x0004, 0x0010, 0x0020, 0x0040, 0x0080, 0x0100, 0x0200, 0x0400 })
        {
            ASSERT_EQ (requests.count (bit), 1u) << bit;
            EXPECT_EQ (requests.at (bit).source, -1);
            EXPECT_FALSE (requests.at (bit).stereo);
        }
        EXPECT_EQ (hub.getInternalMeterMask (screen), 0);
    }

    // The correlation pipelines are set up for their resolutions from the start.
    EXPECT_EQ (hub.getCorrelPipeline (0).getEngine().getRequestedBandCount(), 30);
    EXPECT_EQ (hub.getCorrelPipeline (1).getEngine().getRequestedBandCount(), 10);
    EXPECT_EQ (hub.getCorrelPipeline (2).getEngine().getRequestedBandCount(), 3);
    EXPECT_FLOAT_EQ (hub.getCorrelPipeline (0).getEngine().getRequestedIntegrationTime(), 100.0f);
}

TEST (HubProcessorLifecycle, PrepareRunsTheWorkerAndReleaseLetsItSleep)
{
    Hub hub;
    auto& worker = Access::worker (hub);

    hub.prepareToPlay (48000.0, 512);
    EXPECT_EQ (hub.getPreparedBlockSize(), 512);
    EXPECT_TRUE (worker.isThreadRunning());
    EXPECT_TRUE (worker.isProcessingEnabled());
    EXPECT_TRUE (qvtest::pumpUntil ([&] { return preparedParameter (hub); }));

    hub.releaseResources();
    EXPECT_FALSE (worker.isProcessingEnabled());
    EXPECT_TRUE (worker.isThreadRunning());
    EXPECT_TRUE (qvtest::pumpUntil ([&] { return ! preparedParameter (hub); }));

    // The second prepare wakes the sleeping thread instead of starting another one.
    const auto thread = worker.getThreadId();
    hub.prepareToPlay (44100.0, 128);
    EXPECT_EQ (worker.getThreadId(), thread);
    EXPECT_TRUE (worker.isProcessingEnabled());
    EXPECT_EQ (hub.getPreparedBlockSize(), 128);
    EXPECT_TRUE (qvtest::pumpUntil ([&] { return preparedParameter (hub); }));
}

TEST (HubProcessorLifecycle, OwnPipelinesGetTheirChannelCountsFromTheLayout)
{
    struct Case
    {
        int in, out;
        int loudness, spectrum, kmeter, vu1, vu2, levels, ledBar;
    };

    for (const auto& c : { Case { 1, 2, 1, 1, 2, 2, 1, 2, 2 },
                           Case { 1, 1, 1, 1, 1, 1, 1, 1, 1 },
                           Case { 2, 2, 2, 2, 2, 2, 1, 2, 2 } })
    {
        SCOPED_TRACE (testing::Message() << c.in << " in, " << c.out << " out");
        Hub hub;
        ASSERT_TRUE (hub.setBusesLayout (qvtest::withMainChannels (hub, c.in, c.out)));

        hub.prepareToPlay (48000.0, 512);
        EXPECT_EQ (hub.getLufsPipeline().getCapture().getNumChannels(), c.loudness);
        EXPECT_EQ (hub.getFftPipeline().getCapture().getNumChannels(), c.spectrum);
        EXPECT_EQ (hub.getKmtrPipeline().getCapture().getNumChannels(), c.kmeter);
        EXPECT_EQ (hub.getVuPipeline (0).getCapture().getNumChannels(), c.vu1);
        EXPECT_EQ (hub.getVuPipeline (1).getCapture().getNumChannels(), c.vu2);
        EXPECT_EQ (hub.getVuPipeline (2).getCapture().getNumChannels(), c.vu2);
        EXPECT_EQ (hub.getLevelPipeline().getCapture().getNumChannels(), c.levels);
        EXPECT_EQ (hub.getDorrPipeline().getCapture().getNumChannels(), c.ledBar);
        EXPECT_EQ (hub.isOutputStereo(), c.out == 2);
        hub.releaseResources();
    }
}

TEST (HubProcessorLifecycle, EditorsComeFromTheInstalledFactoryAndAreListedUntilTheyGo)
{
    Hub hub;
    EXPECT_FALSE (hub.hasEditor());
    EXPECT_EQ (hub.createEditor(), nullptr) << "no factory: no editor";

    qvtest::ScopedBareEditorFactory factory;
    EXPECT_TRUE (hub.hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> first (hub.createEditor()), second (hub.createEditor());
    ASSERT_NE (first, nullptr);
    EXPECT_NE (dynamic_cast<qvtest::BareHubEditor*> (first.get()), nullptr);
    EXPECT_EQ (hub.getNumOpenEditors(), 2);

    first.reset();
    EXPECT_EQ (hub.getNumOpenEditors(), 1);
    second.reset();
    EXPECT_EQ (hub.getNumOpenEditors(), 0);
}

TEST (HubProcessorLifecycle, TheRegistrySeesTheHubsEditorOpenWhileOneExists)
{
    Hub hub;
    auto& params = hub.getDrakParamsManager();
    const auto shownLeft = [&]
    { return (int) params.getNonAutomatableValue (ParamId::screenMeterType.left); };
    qvtest::ScopedBareEditorFactory factory;

    // with the window open its views choose the screen; the VU variant alone changes nothing. An
    // LV2 wrapper builds its editor without making it the processor's active one.
    std::unique_ptr<juce::AudioProcessorEditor> editor (hub.createEditor());
    ASSERT_EQ (hub.getActiveEditor(), nullptr);
    params.setNonAutomatableValue (nullptr, ParamId::vuVariant.left, 2);
    EXPECT_NE (shownLeft(), juce::qv::toInt (ScreenType::singleVu));

    editor.reset();
    params.setNonAutomatableValue (nullptr, ParamId::vuVariant.left, 1);
    EXPECT_EQ (shownLeft(), juce::qv::toInt (ScreenType::singleVu));
}

TEST (HubProcessorLifecycle, TheHostsTrackNameBecomesTheLabelEvenWhenEmpty)
{
    Hub hub;
    const auto colour = hub.getInstanceColour();
    juce::AudioProcessor::TrackProperties track;
    track.colour = juce::Colours::red;

    hub.updateTrackProperties (track);
    EXPECT_EQ (hub.getInstanceLabel(), "");
    EXPECT_TRUE (hub.isLabelFromHost());
    EXPECT_EQ (hub.getInstanceColour(), colour);

    track.name = "Lead Vocal";
    hub.updateTrackProperties (track);
    EXPECT_EQ (hub.getInstanceLabel(), "Lead Vocal");
}

// Hosts report the track from threads of their own while the registry reads the label on the
// message thread: every read must see one whole label (TSan checks the hand-over itself).
TEST (HubProcessorLifecycle, TheLabelIsHandedOverWholeBetweenThreads)
{
    Hub hub;
    const juce::String names[] = { "Drum Bus With A Rather Long Track Name", "Bass" };
    std::atomic<bool> done { false };

    std::thread host (
        [&]
        {
            juce::AudioProcessor::TrackProperties track;
            for (int i = 0; i < 20000; ++i)
            {
                track.name = names[i % 2];
                hub.updateTrackProperties (track);
            }
            done.store (true);
        });

    int reads = 0;
    while (! done.load() || reads == 0)
    {
        const auto label = hub.getInstanceLabel();
        ASSERT_TRUE (label == names[0] || label == names[1] || label == "Dialrack") << label;
        ++reads;
    }
    host.join();
}

// Stands for the hardware link library: counts the holds that processors take and give back.
struct CountingLink : Drak_HardwareLink
{
    static inline int live = 0;
    static inline int taken = 0;

    static std::unique_ptr<Drak_HardwareLink> provide (Drak_PluginInstance&)
    {
        ++taken;
        return std::make_unique<CountingLink>();
    }

    CountingLink() { ++live; }
    ~CountingLink() override { --live; }

    AutoConnectResult autoConnect (std::int64_t) override { return {}; }
    void releaseBridges() override {}
};

TEST (HubProcessorLifecycle, EachInstanceHoldsTheHardwareLinkUntilItIsDestroyed)
{
    {
        Hub withoutProvider;
        EXPECT_EQ (withoutProvider.getHardwareLink(), nullptr);
    }

    Drak_HardwareLink::setProvider (&CountingLink::provide);
    auto first = std::make_unique<Hub>();
    auto second = std::make_unique<Hub>();
    Drak_HardwareLink::setProvider (nullptr);

    EXPECT_EQ (CountingLink::taken, 2);
    EXPECT_EQ (CountingLink::live, 2);
    EXPECT_NE (first->getHardwareLink(), nullptr);
    EXPECT_NE (first->getHardwareLink(), second->getHardwareLink());

    // The settings file is one per process.
    EXPECT_EQ (first->getDrakParamsManager().getSettingsFile(),
               second->getDrakParamsManager().getSettingsFile());

    first.reset();
    EXPECT_EQ (CountingLink::live, 1);
    second.reset();
    EXPECT_EQ (CountingLink::live, 0);
}

TEST (HubProcessorLifecycle, ChannelAuditionKeepsParameter450AndLeavesNoListenerBehind)
{
    Drak_ParamsManager params;
    auto audition = std::make_unique<ChannelAudition> (params);

    params.setNonAutomatableValue (nullptr, ParamId::auditionId, 7);
    EXPECT_EQ (audition->getValue(), 7);

    const auto* listener = audition.get();
    audition.reset();
    EXPECT_FALSE (qvtest::ParamsPeek::isListening (params, listener, ParamId::auditionId));
}

TEST (HubProcessorLifecycle, DestructionRemovesEveryListenerTheRoutingAdded)
{
    // A parameter the processor still listens to when it goes would call into a destroyed
    // object while the rest of the plug-in is torn down; the LED-bar type is one the routing adds.
    Hub hub;
    qvtest::showOwnMeters (hub,
                           ScreenType::ledBar,
                           MeterType::ledBar,
                           ScreenType::loudnessVariant0,
                           MeterType::loudness);
    // Both screens now need both types; each rebuild added its own screen's settings.
    hub.rebuildInternalPipelines (0);
    ASSERT_TRUE (qvtest::isListening (hub, ParamId::ledBarType.left));
    ASSERT_TRUE (qvtest::isListening (hub, ParamId::lufsIntegrationTime.right));

    Access::removeParameterListeners (hub);

    for (int id = 0; id < Drak_ParamsManager::numParameters; ++id)
        EXPECT_FALSE (qvtest::isListening (hub, id)) << id;
}

TEST (HubProcessorLifecycle, AProcessorBuiltUsedAndDestroyedLeavesNoListenerOnAnyParameter)
{
    const auto leftBefore = juce::QvParamsManager::getRegistrationsLeftAtDestruction();

    {
        Hub hub;
        auto& params = hub.getDrakParamsManager();
        const auto atConstruction = params.countListenerRegistrations();
        ASSERT_GT (atConstruction, 0);

        // Every kind of registration the processor makes: construction, the routing of every
        // own type on both screens (a levels bar with its reset), an editor opened and closed.
        for (const auto& [type, bit] : { std::pair { ScreenType::kMeter, MeterType::kMeter },
                                         { ScreenType::levels, MeterType::levels },
                                         { ScreenType::loudnessVariant0, MeterType::loudness },
                                         { ScreenType::spectrum, MeterType::spectrum },
                                         { ScreenType::correlation30, MeterType::correlation30 },
                                         { ScreenType::quadVu, MeterType::vu },
                                         { ScreenType::ledBar, MeterType::ledBar } })
        {
            qvtest::showOwnMeters (hub, type, bit, type, bit);
            hub.setInternalMeterRequest (bit, 0, 3, true);
        }

        // Still running when the processor goes: levels with the reset of bar 4, and loudness.
        qvtest::showOwnMeters (hub,
                               ScreenType::levels,
                               MeterType::levels,
                               ScreenType::loudnessVariant0,
                               MeterType::loudness);
        hub.setInternalMeterRequest (MeterType::levels, 0, 3, true);
        ASSERT_TRUE (qvtest::isListening (hub, ParamId::levelReset.left.at (3)));
        ASSERT_GT (params.countListenerRegistrations(), atConstruction);

        qvtest::ScopedBareEditorFactory factory;
        std::unique_ptr<juce::AudioProcessorEditor> editor (hub.createEditor());
        ASSERT_NE (editor, nullptr);
        editor.reset();
        hub.prepareToPlay (48000.0, 256);
        hub.releaseResources();
    }

    EXPECT_EQ (juce::QvParamsManager::getRegistrationsLeftAtDestruction(), leftBefore);
}

/** The ids of the process's threads. A stopped thread can still be listed for a while: JUCE's
    threads are detached, and stopping one returns once its loop has ended, before the thread has
    finished its exit (which a sanitizer build makes longer) and the kernel has unlisted it. So
    comparisons wait for it to go. */
std::set<int> threadIds()
{
    std::set<int> ids;
    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
        ids.insert (std::stoi (task.path().filename().string()));
    return ids;
}

/** The names of the listed threads that are not in the given set, for a failure's message. */
std::string namesOfThreadsNotIn (const std::set<int>& known)
{
    std::string names;
    for (const auto id : threadIds())
    {
        if (known.count (id) != 0)
            continue;

        std::ifstream comm ("/proc/self/task/" + std::to_string (id) + "/comm");
        std::string name;
        std::getline (comm, name);
        names += " '" + name + "' (" + std::to_string (id) + ")";
    }
    return names;
}

int segmentMappings()
{
    const auto name = Drak_NodesManager::getDefaultSegmentName().substring (1).toStdString();
    std::ifstream maps ("/proc/self/maps");
    std::string line;
    int count = 0;
    while (std::getline (maps, line))
        count += line.find (name) != std::string::npos ? 1 : 0;
    return count;
}

TEST (HubProcessorLifecycle, AHundredProcessorsBuiltAndDestroyedLeaveNoListenerThreadTimerOrMapping)
{
    // the process-wide threads (JUCE's timer thread) exist before the count is taken
    {
        Hub warmUp;
        warmUp.prepareToPlay (48000.0, 256);
    }

    const auto leftBefore = juce::QvParamsManager::getRegistrationsLeftAtDestruction();
    const auto threadsBefore = threadIds();

    for (int i = 0; i < 100; ++i)
    {
        auto hub = std::make_unique<Hub>();
        auto& registry = hub->getNodesManager();
        ASSERT_TRUE (registry.isSegmentOpen());
        ASSERT_EQ (segmentMappings(), 1);

        hub->prepareToPlay (48000.0, 256);
        ASSERT_TRUE (registry.getWorker().isThreadRunning());

        // a removal still pending when the processor goes
        registry.getPipeline (ParamId::kMeterSlot.left)->setBinding (0, 0x1234);
        registry.scheduleDelayedPipelineRemoval (ParamId::kMeterSlot.left, false, false);
        hub.reset();
    }

    EXPECT_EQ (juce::QvParamsManager::getRegistrationsLeftAtDestruction(), leftBefore);
    // a thread left running never goes; one that is ending goes within moments, however long it
    // takes on a loaded machine
    EXPECT_TRUE (qvtest::pumpUntil (
        [&]
        {
            const auto now = threadIds();
            return std::includes (threadsBefore.begin(), threadsBefore.end(), now.begin(), now.end());
        },
        30000))
        << "a thread the processors started is still running:" << namesOfThreadsNotIn (threadsBefore);
    EXPECT_EQ (segmentMappings(), 0);

    // a timer left behind would fire into a destroyed registry here (the sanitizer builds see it)
    Hub last;
    last.getNodesManager().scheduleDelayedPipelineRemoval (ParamId::kMeterSlot.right, true, true);
    EXPECT_TRUE (qvtest::pumpUntil (
        [&] { return ! last.getNodesManager().hasPendingRemoval (ParamId::kMeterSlot.right); }));
}
} // namespace
