// Loads every built artefact of both plug-ins the way hosts do: VST3 and LV2 through JUCE's own
// plug-in hosting, VST2 through our small loader. Checks identity, buses, layouts, the host
// parameter, the program, bit-exact pass-through, the state round trip and the editor on screen.

#include "HostedPlugins.h"
#include "HubProbeProtocol.h"
#include "HubWindowShot.h"
#include "OffThreadStateLoads.h"
#include "QvMessagePump.h"

// The VST3 interfaces, declared only: JUCE's hosting library defines them.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <atomic>
#include <random>
#include <thread>

namespace
{
using namespace qvtest;

// The plug-ins keep per-user files under the home folder: give them a temporary one.
class TemporaryHome : public testing::Environment
{
public:
    void SetUp() override
    {
        // createTempFile gives a fresh unique name in the temporary folder without creating
        // anything. createDirectory then makes a folder at that path.
        home = juce::File::createTempFile ("qv-host-home");
        home.createDirectory();
        // The third argument, 1, overwrites the HOME the run inherited. Only this process's
        // environment changes, so it must happen before the first plug-in is loaded.
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        internWindowManagerAtoms();
    }

    // Removes the temporary home and everything the plug-ins wrote under it.
    void TearDown() override { home.deleteRecursively(); }

private:
    juce::File home;
};

// AddGlobalTestEnvironment takes ownership of the environment, so nothing here deletes it. The
// pointer is held only so the registration can run during static initialisation, before any test
// starts.
const auto* const temporaryHome = testing::AddGlobalTestEnvironment (new TemporaryHome());

/** The names in the VST3 component's program lists, as a host's program menu shows them (JUCE's own
    hosting lists programs only for plug-ins with more than one). */
std::vector<juce::String> vst3ProgramNames (juce::AudioPluginInstance& instance)
{
    // JUCE calls the visit method that matches the instance's format. Only the VST3 one is
    // overridden, so for any other format the list stays empty.
    struct Reader : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            // getIComponentPtr hands back an untyped pointer, which is cast to the component
            // interface.
            auto* component = static_cast<Steinberg::Vst::IComponent*> (client.getIComponentPtr());
            Steinberg::Vst::IUnitInfo* units = nullptr;

            // With no component, or one without IUnitInfo, the visitor returns and the caller gets
            // an empty list. A test then sees this as "no program" rather than as a crash.
            if (component == nullptr
                || component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**) &units)
                       != Steinberg::kResultOk)
                return;

            // Programs are gathered from every list, in list order. A list whose info cannot be
            // read is skipped, not treated as a failure.
            for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
            {
                Steinberg::Vst::ProgramListInfo info {};
                if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
                    continue;

                for (Steinberg::int32 program = 0; program < info.programCount; ++program)
                {
                    // The UTF-16 array starts zeroed and getProgramName's result is ignored. A
                    // failed read therefore pushes an empty name instead of garbage.
                    Steinberg::Vst::String128 name {};
                    units->getProgramName (info.id, program, name);
                    names.push_back (juce::String (
                        juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) name)));
                }
            }

            // queryInterface added a reference to the unit info, and this balances it. The early
            // return above never reaches here, but there units was never obtained.
            units->release();
        }

        std::vector<juce::String> names;
    } reader;

    // The visitor runs synchronously inside getExtensions, so the names are complete when it
    // returns.
    instance.getExtensions (reader);
    return reader.names;
}

// The fixed seed makes every run produce the same samples. Each channel gets its own sine rate
// plus noise, and magnitudes stay within 0.75. For example, channel 1 at sample 100 has the sine
// part 0.5 * sin(0.01 * 200) = 0.5 * sin(2.0).
juce::AudioBuffer<float> makeTestSignal (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> signal (numChannels, numSamples);
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            signal.setSample (ch,
                              i,
                              0.5f * std::sin (0.01f * (float) (i * (ch + 1))) + 0.25f * noise (random));

    return signal;
}

bool sameBits (const float* a, const float* b, int numSamples)
{
    // memcmp compares bit patterns. So 0.0 and -0.0 count as different, which is stricter than
    // comparing floats with ==.
    return std::memcmp (a, b, sizeof (float) * (size_t) numSamples) == 0;
}

//==============================================================================
class JuceHostedPlugin : public testing::TestWithParam<HostedCase>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        // The format object is moved into the fixture, which outlives the instance each test holds
        // as a local. The format is therefore still alive when the instance is destroyed.
        auto hosted = loadJuceHosted (*GetParam().plugin, GetParam().format);
        formatKeptAlive = std::move (hosted.format);
        return std::move (hosted.instance);
    }

    static juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance,
                                                         const juce::String& name)
    {
        // Names are compared after truncation to 64 characters, and the first match wins. If
        // nothing matches, the result is nullptr.
        for (auto* parameter : instance.getParameters())
            if (parameter->getName (64) == name)
                return parameter;

        return nullptr;
    }

    // Runs the signal through in irregular blocks and checks the main output against the input.
    static void expectBitExactPassThrough (juce::AudioPluginInstance& instance)
    {
        const int total = 4096;
        // The buffer serves as both input and output in place, so it needs the larger channel
        // count. With the sidechain enabled this is 4.
        const auto numChannels =
            juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
        ASSERT_GE (numChannels, 2);

        instance.prepareToPlay (48000.0, 512);
        const auto signal = makeTestSignal (numChannels, total);
        juce::MidiBuffer midi;

        // Blocks cycle through the sizes in the table, and the last block is cut to what remains.
        // Two full cycles take 2768 samples. The third cycle reaches 3609 after its 257, so its
        // final 512 is cut to 487, ending exactly at 4096.
        for (int start = 0, block = 0; start < total; ++block)
        {
            const int sizes[] = { 512, 1, 7, 64, 257, 512, 31 };
            const auto n = juce::jmin (sizes[block % 7], total - start);
            // A fresh buffer of exactly n samples is built each time, so the plug-in sees the odd
            // sizes (1, 7, 257) rather than a padded 512.
            juce::AudioBuffer<float> buffer (numChannels, n);

            for (int ch = 0; ch < numChannels; ++ch)
                buffer.copyFrom (ch, 0, signal, ch, start, n);

            instance.processBlock (buffer, midi);

            // Only the two main channels are compared. When the sidechain is on, channels 2 and 3
            // are fed but never checked.
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_TRUE (sameBits (buffer.getReadPointer (ch), signal.getReadPointer (ch, start), n))
                    << "channel " << ch << " at sample " << start;

            start += n;
        }

        // A failed ASSERT returns from the function before this call, leaving the instance
        // prepared.
        instance.releaseResources();
    }

    std::unique_ptr<juce::AudioPluginFormat> formatKeptAlive;
};

TEST_P (JuceHostedPlugin, NameBusesAndParameters)
{
    const auto& p = *GetParam().plugin;
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getName(), p.name);

    // validators and hosts list the one program by name
    if (GetParam().format == Format::vst3)
    {
        // JUCE's own program list is empty for a single program, so VST3 is read through the
        // component's unit info. It must hold exactly one entry, "Default".
        EXPECT_EQ (vst3ProgramNames (*instance), std::vector<juce::String> { "Default" });
    }
    else
    {
        EXPECT_EQ (instance->getNumPrograms(), 1);
        EXPECT_EQ (instance->getProgramName (0), "Default");
    }

    // These are ASSERTs so that the getBus calls below never index a bus that does not exist.
    ASSERT_EQ (instance->getBusCount (true), 2);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getChannelCountOfBus (true, 0), 2);
    EXPECT_EQ (instance->getChannelCountOfBus (false, 0), 2);

    if (GetParam().format == Format::vst3)
    {
        // LV2 names buses by port group, not by the processor's bus names.
        EXPECT_EQ (instance->getBus (true, 0)->getName(), "Input");
        EXPECT_EQ (instance->getBus (true, 1)->getName(), "Sidechain");
        EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    }

    auto* engage = findParameter (*instance, "ENGAGE");

    if (! p.hasEngage)
    {
        EXPECT_EQ (engage, nullptr);
        return;
    }

    ASSERT_NE (engage, nullptr);
    // The normalised ends 0 and 1 must read "OFF" and "ON", with text limited to 16 characters.
    EXPECT_EQ (engage->getText (0.0f, 16), "OFF");
    EXPECT_EQ (engage->getText (1.0f, 16), "ON");
    // The default is normalised 1, so the parameter starts as ON.
    EXPECT_FLOAT_EQ (engage->getDefaultValue(), 1.0f);
}

TEST_P (JuceHostedPlugin, AcceptsOnlyTheMainLayoutsItSupports)
{
    if (GetParam().format == Format::lv2)
        GTEST_SKIP() << "LV2 ports are fixed; a hosted LV2 instance cannot change its layout";

    auto instance = load();
    ASSERT_NE (instance, nullptr);

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto off = juce::AudioChannelSet::disabled();
    // two channels, but not a stereo pair
    const auto centreAndLfe = juce::AudioChannelSet::channelSetWithChannels (
        { juce::AudioChannelSet::centre, juce::AudioChannelSet::LFE });

    struct Case
    {
        juce::AudioChannelSet in, sidechain, out;
        bool accepted;
    };

    // The accepted cases are main mono or stereo, an output no narrower than the input, and a
    // sidechain that is off or stereo. A two-channel set that is not a stereo pair is refused on
    // either side, as is a mono or 7.1 sidechain.
    for (const auto& c : { Case { mono, off, mono, true },
                           Case { mono, off, stereo, true },
                           Case { stereo, off, stereo, true },
                           Case { stereo, stereo, stereo, true },
                           Case { stereo, off, mono, false },
                           Case { centreAndLfe, off, stereo, false },
                           Case { stereo, off, centreAndLfe, false },
                           Case { stereo, mono, stereo, false },
                           Case { stereo, juce::AudioChannelSet::create7point1(), stereo, false } })
    {
        // Each case starts from the instance's current layout, and checkBusesLayoutSupported only
        // asks without applying anything. So one case never changes the layout another case starts
        // from.
        auto layout = instance->getBusesLayout();
        layout.inputBuses.getReference (0) = c.in;
        layout.inputBuses.getReference (1) = c.sidechain;
        layout.outputBuses.getReference (0) = c.out;
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " + " << c.sidechain.getDescription() << " -> "
            << c.out.getDescription();
    }
}

TEST_P (JuceHostedPlugin, PassesAudioUnchangedWithEveryBusConnected)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    // enableAllBuses turns the sidechain on. Two main plus two sidechain channels gives the 4
    // inputs checked next.
    ASSERT_TRUE (instance->enableAllBuses());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 4);
    expectBitExactPassThrough (*instance);
}

TEST_P (JuceHostedPlugin, SurvivesAHostThatLeavesTheDisabledSidechainUnconnected)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    // If there is no second input bus, nothing is disabled and pass-through runs on the default
    // layout.
    if (auto* sidechain = instance->getBus (true, 1))
        sidechain->enable (false);

    expectBitExactPassThrough (*instance);
}

TEST_P (JuceHostedPlugin, StateRoundTrips)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    juce::MemoryBlock first, second;
    instance->getStateInformation (first);
    // The bytes just saved are loaded straight back. The second save must equal the first byte for
    // byte, so saving must be deterministic and loading must lose nothing.
    instance->setStateInformation (first.getData(), (int) first.getSize());
    instance->getStateInformation (second);
    EXPECT_EQ (first, second);
}

TEST_P (JuceHostedPlugin, EditorOpensAndClosesOnScreen)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    // The hub is recognised by comparing pointers with the shared hubPlugin object, not by name.
    const auto isHub = GetParam().plugin == &hubPlugin;

    // the hub's window closed and opened again: the second is as good as the first
    for (int round = 0; round < (isHub ? 2 : 1); ++round)
    {
        SCOPED_TRACE (round);
        auto editor = openHostedEditor (*instance);
        ASSERT_NE (editor, nullptr);

        // A zero width or height would mean the editor never laid itself out.
        EXPECT_GT (editor->getWidth(), 0);
        EXPECT_GT (editor->getHeight(), 0);

        if (isHub && GetParam().format == Format::lv2)
        {
            // JUCE's LV2 view embeds the plug-in's window in a host window that keeps 1 x 1 pixels
            // until the view is resized once the plug-in's window exists, as a host's first layout
            // does; one pixel more and back does that here.
            const auto w = editor->getWidth(), h = editor->getHeight();
            editor->setSize (w, h + 1);
            pumpPending();
            editor->setSize (w, h);
            pumpPending();
        }

        if (isHub)
        {
            // The native window handle is narrowed through pointer_sized_int to the unsigned long
            // form the capture takes.
            const auto shot =
                captureSettledWindow ((unsigned long) (juce::pointer_sized_int) editor->getWindowHandle(),
                                      {},
                                      showsHubFrame);
            // The capture's name carries format and round, for example "hub_editor_LV2_1".
            keepCapture (shot,
                         juce::String ("hub_editor_") + (GetParam().format == Format::vst3 ? "VST3_" : "LV2_")
                             + juce::String (round));
            expectHubWindow (shot);
        }

        // The editor is closed inside the loop, so each round opens a new editor on the same
        // instance.
        closeHostedEditor (*instance, editor);
    }

    // Resetting here destroys the instance while formatKeptAlive still holds the format.
    instance.reset();
}

INSTANTIATE_TEST_SUITE_P (Artefacts, JuceHostedPlugin, everyHostedCase(), hostedCaseName);

//==============================================================================
class Vst2HostedPlugin : public testing::TestWithParam<const PluginUnderTest*>
{
protected:
    std::unique_ptr<Vst2Plugin> load() { return loadVst2 (*GetParam()); }
};

// The label becomes the test name's suffix, so it must hold only characters valid in a test name.
std::string vst2CaseName (const testing::TestParamInfo<const PluginUnderTest*>& info)
{
    return info.param->label;
}

TEST_P (Vst2HostedPlugin, IdentityAndParameters)
{
    const auto& p = *GetParam();
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getEffectName(), p.name);
    EXPECT_EQ (plugin->getVendorString(), "Quorvane");
    // bigEndianInt reads the four id bytes most significant first. For example, the bytes 'A',
    // 'B', 'C', 'D' give 0x41424344.
    EXPECT_EQ (plugin->getUniqueId(), (int) juce::ByteOrder::bigEndianInt (p.vst2UniqueId));
    EXPECT_EQ (plugin->getNumInputs(), 4); // main input and side-chain
    EXPECT_EQ (plugin->getNumOutputs(), 2);
    EXPECT_EQ (plugin->getNumPrograms(), 1);
    EXPECT_EQ (plugin->getProgramName(), "Default");

    if (! p.hasEngage)
    {
        EXPECT_EQ (plugin->getNumParameters(), 0);
        return;
    }

    ASSERT_EQ (plugin->getNumParameters(), 1);
    EXPECT_EQ (plugin->getParameterName (0), "ENGAGE");
    EXPECT_FLOAT_EQ (plugin->getParameter (0), 1.0f);
    EXPECT_EQ (plugin->getParameterDisplay (0), "ON");
    // The parameter is set through the VST2 interface and read back as display text, so the text
    // follows the stored value.
    plugin->setParameter (0, 0.0f);
    EXPECT_EQ (plugin->getParameterDisplay (0), "OFF");
    // 0.75 lies between the two ends and must still read "ON".
    plugin->setParameter (0, 0.75f);
    EXPECT_EQ (plugin->getParameterDisplay (0), "ON");
}

TEST_P (Vst2HostedPlugin, AcceptsOnlyTheMainLayoutsItSupports)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    EXPECT_TRUE (plugin->setSpeakerArrangement (1, 1));
    EXPECT_TRUE (plugin->setSpeakerArrangement (1, 2));
    EXPECT_TRUE (plugin->setSpeakerArrangement (2, 2));
    // Of the four pairs, only the one with the larger first count is refused.
    EXPECT_FALSE (plugin->setSpeakerArrangement (2, 1));
}

TEST_P (Vst2HostedPlugin, PassesAudioUnchanged)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->setSpeakerArrangement (2, 2));

    // The run is sixteen blocks, each equal to the size passed to prepare.
    const int total = 4096, block = 256;
    plugin->prepare (48000.0, block);
    const auto signal = makeTestSignal (2, total);
    juce::AudioBuffer<float> output (2, block);

    for (int start = 0; start < total; start += block)
    {
        // The input pointers point straight into the test signal. The output is compared with the
        // very samples handed in, and const_cast fits the non-const pointer array that
        // processReplacing takes.
        float* in[] = { const_cast<float*> (signal.getReadPointer (0, start)),
                        const_cast<float*> (signal.getReadPointer (1, start)) };
        // Clearing the output before each block means a plug-in that never writes its output fails
        // the comparison. Otherwise it could pass on the previous block's samples.
        output.clear();
        float* out[] = { output.getWritePointer (0), output.getWritePointer (1) };
        plugin->processReplacing (in, 2, out, 2, block);

        for (int ch = 0; ch < 2; ++ch)
            ASSERT_TRUE (sameBits (output.getReadPointer (ch), in[ch], block))
                << "channel " << ch << " at " << start;
    }
}

TEST_P (Vst2HostedPlugin, StateRoundTrips)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    // Both chunk kinds must round-trip byte for byte: the whole state (false) and the program only
    // (true).
    for (const bool programOnly : { false, true })
    {
        const auto first = plugin->getChunk (programOnly);
        plugin->setChunk (first, programOnly);
        EXPECT_EQ (plugin->getChunk (programOnly), first);
    }
}

// As validators do: the host's own thread sets "ENGAGE", saves, changes it, loads the saved chunk
// and reads at once; then it saves again and compares the bytes.
TEST_P (Vst2HostedPlugin, StateLoadedOffTheMessageThreadReadsBackAtOnce)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    // The lambdas capture a raw pointer. plugin owns the object and lives until the test ends,
    // after every call has returned.
    auto* vst2 = plugin.get();

    StateCalls calls;
    // For a plug-in without the parameter, setEngage and getEngage stay empty.
    if (GetParam()->hasEngage)
    {
        calls.setEngage = [vst2] (float v) { vst2->setParameter (0, v); };
        calls.getEngage = [vst2] { return vst2->getParameter (0); };
    }
    calls.save = [vst2]
    {
        const auto chunk = vst2->getChunk (false);
        // An empty chunk becomes an empty block. This avoids building a block from the data
        // pointer of an empty vector.
        return chunk.empty() ? juce::MemoryBlock() : juce::MemoryBlock (chunk.data(), chunk.size());
    };
    calls.load = [vst2] (const juce::MemoryBlock& state)
    {
        const auto* bytes = static_cast<const char*> (state.getData());
        vst2->setChunk (std::vector<char> (bytes, bytes + state.getSize()), false);
    };

    // Each returned message becomes its own non-fatal failure, so all of them are reported rather
    // than only the first.
    for (const auto& failure : repeatStateLoadsOffTheMessageThread (calls))
        ADD_FAILURE() << failure;
}

TEST_P (Vst2HostedPlugin, EditorOpensAndClosesInAHostWindow)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    ASSERT_TRUE (plugin->hasEditor());

    // A bare component added to the desktop gives the native parent window that the editor opens
    // into.
    juce::Component hostWindow;
    hostWindow.setSize (1300, 900);
    hostWindow.addToDesktop (0);
    hostWindow.setVisible (true);
    // openEditor is only called once the parent window is actually showing.
    ASSERT_TRUE (pumpUntil ([&] { return hostWindow.isShowing(); }));

    const auto isHub = GetParam() == &hubPlugin;

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        const auto [width, height] = plugin->openEditor (hostWindow.getWindowHandle());
        EXPECT_GT (width, 0);
        EXPECT_GT (height, 0);

        // Twenty rounds of editor idle, each followed by a one-millisecond message loop, give the
        // editor time to lay out and paint.
        for (int i = 0; i < 20; ++i)
        {
            plugin->idleEditor();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        if (isHub)
        {
            // the editor sits in the host's window at its top left
            const auto shot =
                captureSettledWindow ((unsigned long) (juce::pointer_sized_int) hostWindow.getWindowHandle(),
                                      { 0, 0, width, height },
                                      showsHubFrame);
            keepCapture (shot, "hub_editor_VST2_" + juce::String (round));
            expectHubWindow (shot);
        }

        plugin->closeEditor();
        // Pumping after closing lets the close be processed before the next round opens the editor
        // again.
        pumpPending();
    }
}

INSTANTIATE_TEST_SUITE_P (Artefacts,
                          Vst2HostedPlugin,
                          testing::Values (&hubPlugin, &nodePlugin),
                          vst2CaseName);
//==============================================================================
// The hub measures what a host feeds it: a VST2 test build of the hub (the shipped processor plus a
// vendor-specific call) is routed to show levels and loudness measured by itself, fed a sine through
// processReplacing, and its own meters are read back.
TEST (HubProbe, MeasuresASineFedThroughThePluginInterface)
{
    std::string error;
    // If loading fails, error holds the reason and is printed with the failed assert.
    auto probe = qvtest::Vst2Plugin::load (QV_HUB_PROBE_VST2, error);
    ASSERT_NE (probe, nullptr) << error;
    ASSERT_TRUE (probe->setSpeakerArrangement (2, 2));
    // A result of 1 means the probe took the switch to its own levels and loudness.
    ASSERT_EQ (probe->vendorSpecific (qvprobe::opcode, qvprobe::showLevelsAndLoudness), 1);

    constexpr double sampleRate = 48000.0;
    constexpr int block = 480;
    probe->prepare (sampleRate, block);

    // waitFor polls the given callable until it holds, yielding between polls. It returns false
    // once 20 seconds have passed.
    const auto waitFor = [] (auto&& done)
    {
        const auto end = juce::Time::getMillisecondCounter() + 20000;
        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            std::this_thread::yield();
        }
        return true;
    };

    const auto wanted = 0x0004 | 0x0010; // levels and loudness
    ASSERT_TRUE (waitFor (
        [&] { return (probe->vendorSpecific (qvprobe::opcode, qvprobe::readLeftMask) & wanted) == wanted; }));

    const double amplitude = 0.5, hz = 997.0;
    juce::AudioBuffer<float> in (2, block), out (2, block);
    long long sample = 0;

    // This feeds 4 s of audio: 4 * 48000 / 480 = 400 blocks.
    for (int b = 0; b < (int) (4.0 * sampleRate) / block; ++b)
    {
        // Feed no faster than the hub's worker drains its captures, as a real-time host would.
        ASSERT_TRUE (waitFor (
            [&] { return probe->vendorSpecific (qvprobe::opcode, qvprobe::readCaptureFreeSpace) >= block; }));

        // sample carries over from block to block, so the sine runs on without a jump at block
        // edges. Both channels get the same value.
        for (int i = 0; i < block; ++i, ++sample)
        {
            const auto v =
                (float) (amplitude
                         * std::sin (juce::MathConstants<double>::twoPi * hz * (double) sample / sampleRate));
            in.setSample (0, i, v);
            in.setSample (1, i, v);
        }

        float* inputs[] = { in.getWritePointer (0), in.getWritePointer (1) };
        float* outputs[] = { out.getWritePointer (0), out.getWritePointer (1) };
        probe->processReplacing (inputs, 2, outputs, 2, block);
        // The hub must pass its input through untouched; only the left channel is compared.
        ASSERT_TRUE (sameBits (out.getReadPointer (0), in.getReadPointer (0), block));
    }

    // 20 * log10(0.5) is about -6.02. Peak and loudness are both expected within 0.1 of this
    // figure.
    const auto expectedDb = (float) (20.0 * std::log10 (amplitude));
    qvprobe::Readings readings;
    EXPECT_TRUE (waitFor (
        [&]
        {
            // readOwnMeters fills readings through the pointer. Polling stops once the left peak
            // and the momentary loudness are both near the figure.
            probe->vendorSpecific (qvprobe::opcode, qvprobe::readOwnMeters, &readings);
            return std::abs (readings.peakLeftDb - expectedDb) < 0.1f
                   && std::abs (readings.momentaryLufs - expectedDb) < 0.1f;
        }));

    // The last readings from the poll are checked again, one by one, so each gets its own message
    // if it is off.
    EXPECT_NEAR (readings.peakLeftDb, expectedDb, 0.1f);
    EXPECT_NEAR (readings.peakRightDb, expectedDb, 0.1f);
    EXPECT_NEAR (readings.momentaryLufs, expectedDb, 0.1f);
    EXPECT_NEAR (readings.shortTermLufs, expectedDb, 0.1f);
}

//==============================================================================
TEST (Lv2Bundles, DescribeAnAnalyserWithALicenceANamedProgramAndStableParameterIds)
{
    for (const auto* p : { &hubPlugin, &nodePlugin })
    {
        SCOPED_TRACE (p->label);
        const auto bundle = artefact (*p, "LV2/" + juce::String (p->fileStem) + ".lv2");
        const auto description = bundle.getChildFile ("dsp.ttl").loadFileAsString();
        const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();

        // These are plain substring checks on the Turtle text, so spacing and punctuation must
        // match exactly.
        EXPECT_TRUE (description.contains ("a lv2:Plugin, lv2:AnalyserPlugin ;"));
        // Only the start of the licence URI is checked: it must be a link beginning with http.
        EXPECT_TRUE (description.contains ("doap:license <http"));
        EXPECT_TRUE (manifest.contains ("rdfs:label \"Default\""));

        if (p->hasEngage)
        {
            EXPECT_TRUE (description.contains ("plug:engage"));
            // No symbol written with a leading underscore may appear, while plug:engage must be
            // present.
            EXPECT_FALSE (description.contains ("plug:_"));
        }
    }
}
} // namespace
