// Loads every built artefact of both plug-ins the way hosts do: VST3 and LV2 through JUCE's own
// plug-in hosting, VST2 through our small loader. Checks identity, buses, layouts, the host
// parameter, bit-exact pass-through and the state round trip.

#include "HubProbeProtocol.h"
#include "Vst2Loader.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <random>
#include <thread>

namespace
{
// The plug-ins keep per-user files under the home folder: give them a temporary one.
class TemporaryHome : public testing::Environment
{
public:
    void SetUp() override
    {
        home = juce::File::createTempFile ("qv-host-home");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override { home.deleteRecursively(); }

private:
    juce::File home;
};

const auto* const temporaryHome = testing::AddGlobalTestEnvironment (new TemporaryHome());

struct PluginUnderTest
{
    const char* label;
    const char* name;
    const char* artefacts;
    const char* fileStem;
    const char* lv2Uri;
    const char* vst2UniqueId;
    bool hasEngage;
};

const PluginUnderTest hub { "Hub",  "QV Dialrack", QV_HUB_ARTEFACTS, "QV Dialrack", QV_HUB_LV2_URI,
                            "Qdrk", true };
const PluginUnderTest node {
    "Node", "QV Dialrack Node", QV_NODE_ARTEFACTS, "QV Dialrack Node", QV_NODE_LV2_URI, "Qdrn", false
};

juce::File artefact (const PluginUnderTest& p, const juce::String& relative)
{
    return juce::File (p.artefacts).getChildFile (relative);
}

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
    return std::memcmp (a, b, sizeof (float) * (size_t) numSamples) == 0;
}

//==============================================================================
enum class Format
{
    vst3,
    lv2
};

struct HostedCase
{
    const PluginUnderTest* plugin;
    Format format;
};

std::string caseName (const testing::TestParamInfo<HostedCase>& info)
{
    return std::string (info.param.plugin->label) + (info.param.format == Format::vst3 ? "Vst3" : "Lv2");
}

class JuceHostedPlugin : public testing::TestWithParam<HostedCase>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        const auto& p = *GetParam().plugin;
        std::unique_ptr<juce::AudioPluginFormat> format;
        juce::String identifier;

        if (GetParam().format == Format::vst3)
        {
            format = std::make_unique<juce::VST3PluginFormat>();
            identifier = artefact (p, "VST3/" + juce::String (p.fileStem) + ".vst3").getFullPathName();
        }
        else
        {
            format = std::make_unique<juce::LV2PluginFormat>();
            format->searchPathsForPlugins (juce::FileSearchPath (artefact (p, "LV2").getFullPathName()),
                                           true,
                                           false);
            identifier = p.lv2Uri;
        }

        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile (types, identifier);

        if (types.size() != 1)
        {
            ADD_FAILURE() << "found " << types.size() << " plug-ins in " << identifier;
            return {};
        }

        juce::String error;
        auto instance = format->createInstanceFromDescription (*types[0], 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        formatKeptAlive = std::move (format);
        return instance;
    }

    static juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance,
                                                         const juce::String& name)
    {
        for (auto* parameter : instance.getParameters())
            if (parameter->getName (64) == name)
                return parameter;

        return nullptr;
    }

    // Runs the signal through in irregular blocks and checks the main output against the input.
    static void expectBitExactPassThrough (juce::AudioPluginInstance& instance)
    {
        const int total = 4096;
        const auto numChannels =
            juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
        ASSERT_GE (numChannels, 2);

        instance.prepareToPlay (48000.0, 512);
        const auto signal = makeTestSignal (numChannels, total);
        juce::MidiBuffer midi;

        for (int start = 0, block = 0; start < total; ++block)
        {
            const int sizes[] = { 512, 1, 7, 64, 257, 512, 31 };
            const auto n = juce::jmin (sizes[block % 7], total - start);
            juce::AudioBuffer<float> buffer (numChannels, n);

            for (int ch = 0; ch < numChannels; ++ch)
                buffer.copyFrom (ch, 0, signal, ch, start, n);

            instance.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                ASSERT_TRUE (sameBits (buffer.getReadPointer (ch), signal.getReadPointer (ch, start), n))
                    << "channel " << ch << " at sample " << start;

            start += n;
        }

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
    EXPECT_EQ (engage->getText (0.0f, 16), "OFF");
    EXPECT_EQ (engage->getText (1.0f, 16), "ON");
    EXPECT_FLOAT_EQ (engage->getDefaultValue(), 1.0f);
}

TEST_P (JuceHostedPlugin, AcceptsOnlyTheMainLayoutsItSupports)
{
    if (GetParam().format == Format::lv2)
        GTEST_SKIP() << "LV2 ports are fixed; a hosted LV2 instance cannot change its layout";

    auto instance = load();
    ASSERT_NE (instance, nullptr);

    struct Case
    {
        juce::AudioChannelSet in, out;
        bool accepted;
    };

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    for (const auto& c : { Case { mono, mono, true },
                           Case { mono, stereo, true },
                           Case { stereo, stereo, true },
                           Case { stereo, mono, false } })
    {
        auto layout = instance->getBusesLayout();
        layout.inputBuses.getReference (0) = c.in;
        layout.outputBuses.getReference (0) = c.out;
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST_P (JuceHostedPlugin, PassesAudioUnchangedWithEveryBusConnected)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->enableAllBuses());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 4);
    expectBitExactPassThrough (*instance);
}

TEST_P (JuceHostedPlugin, SurvivesAHostThatLeavesTheDisabledSidechainUnconnected)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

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
    instance->setStateInformation (first.getData(), (int) first.getSize());
    instance->getStateInformation (second);
    EXPECT_EQ (first, second);
}

INSTANTIATE_TEST_SUITE_P (Artefacts,
                          JuceHostedPlugin,
                          testing::Values (HostedCase { &hub, Format::vst3 },
                                           HostedCase { &hub, Format::lv2 },
                                           HostedCase { &node, Format::vst3 },
                                           HostedCase { &node, Format::lv2 }),
                          caseName);

//==============================================================================
class Vst2HostedPlugin : public testing::TestWithParam<const PluginUnderTest*>
{
protected:
    std::unique_ptr<qvtest::Vst2Plugin> load()
    {
        const auto& p = *GetParam();
        const auto path = artefact (p, "VST/" + juce::String (p.fileStem) + ".so").getFullPathName();
        std::string error;
        auto plugin = qvtest::Vst2Plugin::load (path.toStdString(), error);
        EXPECT_NE (plugin, nullptr) << path << ": " << error;
        return plugin;
    }
};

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
    EXPECT_EQ (plugin->getUniqueId(), (int) juce::ByteOrder::bigEndianInt (p.vst2UniqueId));
    EXPECT_EQ (plugin->getNumInputs(), 4); // main input and side-chain
    EXPECT_EQ (plugin->getNumOutputs(), 2);
    EXPECT_EQ (plugin->getNumPrograms(), 1);

    if (! p.hasEngage)
    {
        EXPECT_EQ (plugin->getNumParameters(), 0);
        return;
    }

    ASSERT_EQ (plugin->getNumParameters(), 1);
    EXPECT_EQ (plugin->getParameterName (0), "ENGAGE");
    EXPECT_FLOAT_EQ (plugin->getParameter (0), 1.0f);
    EXPECT_EQ (plugin->getParameterDisplay (0), "ON");
    plugin->setParameter (0, 0.0f);
    EXPECT_EQ (plugin->getParameterDisplay (0), "OFF");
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
    EXPECT_FALSE (plugin->setSpeakerArrangement (2, 1));
}

TEST_P (Vst2HostedPlugin, PassesAudioUnchanged)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->setSpeakerArrangement (2, 2));

    const int total = 4096, block = 256;
    plugin->prepare (48000.0, block);
    const auto signal = makeTestSignal (2, total);
    juce::AudioBuffer<float> output (2, block);

    for (int start = 0; start < total; start += block)
    {
        float* in[] = { const_cast<float*> (signal.getReadPointer (0, start)),
                        const_cast<float*> (signal.getReadPointer (1, start)) };
        output.clear();
        float* out[] = { output.getWritePointer (0), output.getWritePointer (1) };
        plugin->processReplacing (in, out, block);

        for (int ch = 0; ch < 2; ++ch)
            ASSERT_TRUE (sameBits (output.getReadPointer (ch), in[ch], block))
                << "channel " << ch << " at " << start;
    }
}

TEST_P (Vst2HostedPlugin, StateRoundTrips)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    for (const bool programOnly : { false, true })
    {
        const auto first = plugin->getChunk (programOnly);
        plugin->setChunk (first, programOnly);
        EXPECT_EQ (plugin->getChunk (programOnly), first);
    }
}

INSTANTIATE_TEST_SUITE_P (Artefacts, Vst2HostedPlugin, testing::Values (&hub, &node), vst2CaseName);
//==============================================================================
// The hub measures what a host feeds it: a VST2 test build of the hub (the shipped processor plus a
// vendor-specific call) is routed to show levels and loudness measured by itself, fed a sine through
// processReplacing, and its own meters are read back.
TEST (HubProbe, MeasuresASineFedThroughThePluginInterface)
{
    std::string error;
    auto probe = qvtest::Vst2Plugin::load (QV_HUB_PROBE_VST2, error);
    ASSERT_NE (probe, nullptr) << error;
    ASSERT_TRUE (probe->setSpeakerArrangement (2, 2));
    ASSERT_EQ (probe->vendorSpecific (qvprobe::opcode, qvprobe::showLevelsAndLoudness), 1);

    constexpr double sampleRate = 48000.0;
    constexpr int block = 480;
    probe->prepare (sampleRate, block);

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

    for (int b = 0; b < (int) (4.0 * sampleRate) / block; ++b)
    {
        // Feed no faster than the hub's worker drains its captures, as a real-time host would.
        ASSERT_TRUE (waitFor (
            [&] { return probe->vendorSpecific (qvprobe::opcode, qvprobe::readCaptureFreeSpace) >= block; }));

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
        probe->processReplacing (inputs, outputs, block);
        ASSERT_TRUE (sameBits (out.getReadPointer (0), in.getReadPointer (0), block));
    }

    const auto expectedDb = (float) (20.0 * std::log10 (amplitude));
    qvprobe::Readings readings;
    EXPECT_TRUE (waitFor (
        [&]
        {
            probe->vendorSpecific (qvprobe::opcode, qvprobe::readOwnMeters, &readings);
            return std::abs (readings.peakLeftDb - expectedDb) < 0.1f
                   && std::abs (readings.momentaryLufs - expectedDb) < 0.1f;
        }));

    EXPECT_NEAR (readings.peakLeftDb, expectedDb, 0.1f);
    EXPECT_NEAR (readings.peakRightDb, expectedDb, 0.1f);
    EXPECT_NEAR (readings.momentaryLufs, expectedDb, 0.1f);
    EXPECT_NEAR (readings.shortTermLufs, expectedDb, 0.1f);
}
} // namespace
