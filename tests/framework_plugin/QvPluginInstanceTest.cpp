/*
 * Tests QvPluginInstance through a small subclass whose manager, TrackedManager, sets a caller's
 * flag when destroyed and can hold one boolean automatable parameter. The tests cover the fixed
 * program and MIDI answers, the publishing of the manager's automatable parameters as the
 * processor's own, the ownership and deletion of the manager, and the delivery of prepared-to-play
 * notifications on the message thread in registration order. They also cover dropping a queued
 * notification when the processor goes, and the bus layouts isSupportedLayout accepts.
 */
#include "framework/plugin/QvPluginInstance.h"
#include "QvMessagePump.h"
#include "framework/core/QvDawParameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace juce;

namespace
{
struct TrackedManager : QvParamsManager
{
    // withEngage adds one QvDawParameterBool named ENGAGE at index 0, so the manager has one
    // automatable parameter to publish.
    explicit TrackedManager (bool* destroyedFlag, bool withEngage) : destroyed (destroyedFlag)
    {
        if (withEngage)
            addAutomatableParameter (new QvDawParameterBool (this, 0, "ENGAGE", { "OFF", "ON" }, 1));
    }

    // Lets a test observe that the processor deleted its manager.
    ~TrackedManager() override { *destroyed = true; }

    bool* destroyed;
};

struct TestProcessor : QvPluginInstance
{
    TestProcessor (bool* managerDestroyed, bool withEngage = false, const String& product = "QV Dialrack")
        : QvPluginInstance (std::make_unique<TrackedManager> (managerDestroyed, withEngage),
                            BusesProperties()
                                .withInput ("Input", AudioChannelSet::stereo())
                                .withOutput ("Output", AudioChannelSet::stereo()),
                            product)
    {
    }

    bool hasEditor() const override { return false; }
    AudioProcessorEditor* createEditor() override { return nullptr; }
};

struct OrderListener : QvPluginInstance::AudioPrepareListener
{
    OrderListener (int idToUse, std::vector<int>& logToUse) : id (idToUse), log (logToUse) {}

    void audioPrepared (QvPluginInstance& p) override
    {
        log.push_back (id);
        // Stays true only if every call so far came on the message thread.
        onMessageThread = onMessageThread && MessageManager::existsAndIsCurrentThread();
        processor = &p;
    }

    int id;
    std::vector<int>& log;
    bool onMessageThread = true;
    QvPluginInstance* processor = nullptr;
};
} // namespace

TEST (QvPluginInstance, NamesTheProductAndAnswersTheFixedQuestions)
{
    bool destroyed = false;
    for (auto* product : { "QV Dialrack", "QV Dialrack Node" })
    {
        TestProcessor processor (&destroyed, false, product);
        EXPECT_EQ (processor.getName(), product);
        EXPECT_EQ (processor.getNumPrograms(), 1);
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        processor.setCurrentProgram (3);
        // The single program can be neither switched nor renamed: the checks that follow still see
        // program 0 and its fixed name.
        processor.changeProgramName (0, "renamed");
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_EQ (processor.getProgramName (0), "Default"); // hosts list the one program by name
        EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
        EXPECT_FALSE (processor.acceptsMidi());
        EXPECT_TRUE (processor.producesMidi());
        EXPECT_FALSE (processor.isMidiEffect());
        EXPECT_EQ (processor.getParamsManager().getOwner(), &processor);
    }
}

TEST (QvPluginInstance, PublishesTheManagersAutomatableParametersInIndexOrder)
{
    bool destroyed = false;
    TestProcessor none (&destroyed, false);
    // A manager without automatable parameters gives the host an empty parameter list.
    EXPECT_TRUE (none.getParameters().isEmpty());

    TestProcessor hub (&destroyed, true);
    ASSERT_EQ (hub.getParameters().size(), 1);
    // The published parameter is the very object the manager's record 0 wraps.
    EXPECT_EQ (hub.getParameters()[0], hub.getParamsManager().getAutomatableParameter (0)->parameter);
    EXPECT_EQ (hub.getParameters()[0]->getName (32), "ENGAGE");
}

TEST (QvPluginInstance, OwnsAndDeletesItsManager)
{
    bool destroyed = false;
    {
        TestProcessor processor (&destroyed, true);
        // a host change still queued when the processor goes must not reach the deleted manager
        processor.getParameters()[0]->setValue (0.0f);
    }
    // The flag proves the processor's destructor deleted the manager it was given.
    EXPECT_TRUE (destroyed);
    qvtest::pumpPending();
}

TEST (QvPluginInstance, EachPreparedNotificationReachesEveryListenerOnceInRegistrationOrder)
{
    bool destroyed = false;
    TestProcessor processor (&destroyed);
    std::vector<int> log;
    OrderListener first (1, log), second (2, log);
    processor.addAudioPrepareListener (&first);
    processor.addAudioPrepareListener (&second);
    processor.addAudioPrepareListener (&first); // no duplicate

    // from a thread other than the message thread, as the host's threads would
    std::thread caller (
        [&]
        {
            // Two sends from a thread other than the message thread; each becomes one asynchronous
            // pass over both listeners.
            processor.sendPreparedToPlay();
            processor.sendPreparedToPlay();
        });
    caller.join();
    EXPECT_TRUE (log.empty()) << "nothing runs on the caller's thread";

    ASSERT_TRUE (qvtest::pumpUntil ([&] { return log.size() >= 4; }));
    qvtest::pumpPending();
    // Each notification goes to first and then second, giving {1, 2} twice, with first registered
    // only once despite the repeated add.
    EXPECT_EQ (log, (std::vector<int> { 1, 2, 1, 2 }));
    EXPECT_TRUE (first.onMessageThread);
    EXPECT_EQ (first.processor, &processor);

    processor.removeAudioPrepareListener (&first);
    processor.removeAudioPrepareListener (&second);
    // With both listeners removed, this send reaches no one, so the log keeps its four entries.
    processor.sendPreparedToPlay();
    qvtest::pumpPending();
    EXPECT_EQ (log.size(), 4u);
}

TEST (QvPluginInstance, BaseProcessBlockSignalsPreparation)
{
    bool destroyed = false;
    TestProcessor processor (&destroyed);
    std::vector<int> log;
    OrderListener listener (7, log);
    processor.addAudioPrepareListener (&listener);

    AudioBuffer<float> buffer (2, 16);
    MidiBuffer midi;
    // The base processBlock sends a prepared notification, which shows up as the listener's log
    // entry after pumping.
    processor.processBlock (buffer, midi);
    ASSERT_TRUE (qvtest::pumpUntil ([&] { return ! log.empty(); }));
    // The listener is removed before it goes out of scope.
    processor.removeAudioPrepareListener (&listener);
}

TEST (QvPluginInstance, NotificationQueuedWhenTheProcessorGoesIsDropped)
{
    bool destroyed = false;
    std::vector<int> log;
    OrderListener listener (1, log);
    {
        TestProcessor processor (&destroyed);
        processor.addAudioPrepareListener (&listener);
        // The send is queued, then the processor is destroyed before the loop runs, so the pump
        // must not call the listener.
        processor.sendPreparedToPlay();
    }
    qvtest::pumpPending();
    EXPECT_TRUE (log.empty());
}

TEST (QvPluginInstance, AcceptsExactlyMonoOrStereoMainBusesAndADisabledOrStereoSidechain)
{
    const auto mono = AudioChannelSet::mono();
    const auto stereo = AudioChannelSet::stereo();
    const auto off = AudioChannelSet::disabled();
    // two channels, but not a stereo pair
    const auto centreAndLfe =
        AudioChannelSet::channelSetWithChannels ({ AudioChannelSet::centre, AudioChannelSet::LFE });

    struct Case
    {
        const char* what;
        Array<AudioChannelSet> inputs, outputs;
        bool accepted;
    };

    // In these cases a layout is accepted when the main input and output are each mono or stereo,
    // with mono output only from mono input, and any second input is disabled or stereo. Missing,
    // extra or disabled main buses and two-channel sets that are not stereo are rejected.
    const Case cases[] = {
        { "mono to mono", { mono, off }, { mono }, true },
        { "mono to stereo", { mono, off }, { stereo }, true },
        { "stereo to stereo", { stereo, off }, { stereo }, true },
        { "stereo side-chain", { stereo, stereo }, { stereo }, true },
        { "no side-chain bus", { stereo }, { stereo }, true },
        { "stereo to mono", { stereo, off }, { mono }, false },
        { "centre and LFE in", { centreAndLfe, off }, { stereo }, false },
        { "centre and LFE out", { stereo, off }, { centreAndLfe }, false },
        { "disabled main input", { off, off }, { stereo }, false },
        { "disabled main output", { stereo, off }, { off }, false },
        { "LCR", { AudioChannelSet::createLCR(), off }, { AudioChannelSet::createLCR() }, false },
        { "mono side-chain", { stereo, mono }, { stereo }, false },
        { "centre and LFE side-chain", { stereo, centreAndLfe }, { stereo }, false },
        { "7.1 side-chain", { stereo, AudioChannelSet::create7point1() }, { stereo }, false },
        { "no input bus", {}, { stereo }, false },
        { "a third input bus", { stereo, off, stereo }, { stereo }, false },
        { "a second output bus", { stereo, off }, { stereo, stereo }, false },
    };

    for (const auto& c : cases)
    {
        AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.inputs;
        layout.outputBuses = c.outputs;
        // isSupportedLayout is static, so no processor is built for these checks.
        EXPECT_EQ (QvPluginInstance::isSupportedLayout (layout), c.accepted) << c.what;
    }
}
