/*
 * Tests the node processor as a host and the hub's requests drive it: its host-visible shape,
 * layouts and bypass, which pipelines a measureTypeFlags set registers, that each requested type
 * feeds only its own captures, mono input, host transport driving the loudness meter, track name
 * and colour, settings reaching the engines, no allocation in processBlock, and threads racing
 * each other. Helpers read each pipeline's attached flag and its capture fill count;
 * prepareQuietly prepares and then releases the node, so the worker drains nothing and a capture
 * keeps what one processBlock wrote.
 */
#include "AllocationCounter.h"
#include "NodeTestSupport.h"
#include "ProcessorShellChecks.h"
#include "shared_names/MeterTypeBits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace nodetest;
namespace MeterType = juce::qv::MeterType;

namespace
{
constexpr double rate = 48000.0;
// One processed block puts exactly this many samples into every capture it feeds.
constexpr int blockSize = 64;

// One flag per meter pipeline, compared as a whole so one check covers all nine.
struct Attached
{
    bool kMeter, levels, loudness, spectrum, corr30, corr10, corr3, vu, ledBar;
    bool operator== (const Attached& o) const
    {
        return std::tie (kMeter, levels, loudness, spectrum, corr30, corr10, corr3, vu, ledBar)
               == std::tie (o.kMeter,
                            o.levels,
                            o.loudness,
                            o.spectrum,
                            o.corr30,
                            o.corr10,
                            o.corr3,
                            o.vu,
                            o.ledBar);
    }
};

// The correlation pipelines 0, 1 and 2 fill the corr30, corr10 and corr3 fields in that order.
Attached attachedOf (DrakNodePluginInstance& node)
{
    const auto on = [] (auto& p) { return p.attached.load() != 0; };
    return { on (node.getKmtrPipeline()),     on (node.getLevelPipeline()),
             on (node.getLufsPipeline()),     on (node.getFftPipeline()),
             on (node.getCorrelPipeline (0)), on (node.getCorrelPipeline (1)),
             on (node.getCorrelPipeline (2)), on (node.getVuPipeline()),
             on (node.getDorrPipeline()) };
}

/** What a capture of each type holds. */
struct Filled
{
    // rmsCrest and analyser have no meter type of their own; they are checked through the K-meter
    // case and as always zero.
    int kMeter, rmsCrest, levels, loudness, spectrum, corr30, corr10, corr3, vu, ledBar, analyser;
};

Filled filledOf (DrakNodePluginInstance& node)
{
    const auto n = [] (auto& p) { return p.getCapture().getNumReady(); };
    return { n (node.getKmtrPipeline()),     n (node.getRmsCrestPipeline()), n (node.getLevelPipeline()),
             n (node.getLufsPipeline()),     n (node.getFftPipeline()),      n (node.getCorrelPipeline (0)),
             n (node.getCorrelPipeline (1)), n (node.getCorrelPipeline (2)), n (node.getVuPipeline()),
             n (node.getDorrPipeline()),     n (node.getAnalyserPipeline()) };
}

/** Prepared, then released, so the worker drains nothing while a test looks at the captures. */
void prepareQuietly (DrakNodePluginInstance& node, int in = 2, int out = 2)
{
    // An ASSERT here returns only from this helper, so a rejected layout lets the caller go on.
    ASSERT_TRUE (node.setBusesLayout (qvtest::withMainChannels (node, in, out)));
    node.prepareToPlay (rate, blockSize);
    node.releaseResources();
}

juce::AudioBuffer<float> toneBlock (int channels)
{
    juce::AudioBuffer<float> block (channels, blockSize);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < blockSize; ++i)
            block.setSample (c, i, 0.25f * (float) std::sin (0.1 * (i + 1) * (c + 1)));
    return block;
}

void process (DrakNodePluginInstance& node, juce::AudioBuffer<float>& block)
{
    juce::MidiBuffer midi;
    node.processBlock (block, midi);
}

// Reports only whether the transport plays; tests flip playing between blocks.
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        return info;
    }

    bool playing = false;
};
} // namespace

TEST (NodeProcessor, WhatTheHostSees)
{
    DrakNodePluginInstance node;

    EXPECT_EQ (node.getName(), "QV Dialrack Node");
    EXPECT_EQ (node.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (node.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (node.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_FALSE (node.getBus (true, 1)->isEnabled());
    // The host sees no parameters; settings go through the node's own parameter set.
    EXPECT_TRUE (node.getParameters().isEmpty());
}

TEST (NodeProcessor, AcceptsMonoToMonoAndMonoOrStereoToStereo)
{
    DrakNodePluginInstance node;
    // Each triple is input channels, output channels and whether the layout must be accepted.
    qvtest::expectMainLayouts (node,
                               { { 1, 1, true },
                                 { 1, 2, true },
                                 { 2, 2, true },
                                 { 2, 1, false },
                                 { 0, 2, false },
                                 { 2, 0, false },
                                 { 3, 3, false } });
}

TEST (NodeProcessor, BypassClearsOnlyTheOutputsTheInputDoesNotFeed)
{
    DrakNodePluginInstance node;
    // With one input and two outputs, output 1 has no input to pass, so bypass clears it.
    EXPECT_EQ (qvtest::channelsKeptWhenBypassed (node, 1, 2), (std::vector<bool> { true, false }));
    EXPECT_EQ (qvtest::channelsKeptWhenBypassed (node, 2, 2), (std::vector<bool> { true, true }));
}

TEST (NodeProcessor, ABuiltAndDestroyedNodeLeavesNoListenerOnAnyParameter)
{
    // Comparing with the count before makes registrations left by other tests irrelevant.
    const auto leftBefore = juce::QvParamsManager::getRegistrationsLeftAtDestruction();
    {
        DrakNodePluginInstance node;
        node.prepareToPlay (48000.0, 256);
        node.releaseResources();
    }
    EXPECT_EQ (juce::QvParamsManager::getRegistrationsLeftAtDestruction(), leftBefore);
}

TEST (NodeProcessor, MeasurementSetsRegisterOnlyNewlyRequestedTypes)
{
    DrakNodePluginInstance node;
    auto& worker = node.getMeterWorker();
    EXPECT_EQ (worker.getNumPipelines(), 0); // construction requests nothing

    struct Step
    {
        const char* what;
        std::uint32_t types;
        int pipelines;
        std::uint16_t requested;
    };
    // 0x0001 is the no-slot bit, 0x0002 the K-meter and 0x0010 loudness; 0x07F6 has bits 1, 2 and
    // 4 to 10 set, nine types, hence nine pipelines. The requested types echo the raw bits,
    // unknown ones included.
    const Step steps[] = {
        { "K-meter", 0x0002, 1, 0x0002 },
        { "K-meter and loudness", 0x0012, 2, 0x0012 },
        { "no slot or no live request", 0x0001, 0, 0x0001 },
        { "every type again", 0x07F6, 9, 0x07F6 },
        // the no-slot bit with types already requested: all removed, none added back
        { "no-slot bit with K-meter and loudness", 0x0013, 0, 0x0013 },
        { "the same types without the bit stay unmeasured", 0x0012, 0, 0x0012 },
        { "a type that is new to the set is added", 0x0016, 1, 0x0016 },
        { "unknown bits register nothing", 0x0808, 0, 0x0808 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        set (node, DrakNodeParamId::measureTypeFlags, flagsFor (step.types));
        EXPECT_EQ (worker.getNumPipelines(), step.pipelines);
        EXPECT_EQ (node.getRequestedTypes(), step.requested);
    }

    // the K-meter stays registered while loudness joins
    set (node, DrakNodeParamId::measureTypeFlags, flagsFor (0x0002));
    EXPECT_TRUE (attachedOf (node)
                 == (Attached { true, false, false, false, false, false, false, false, false }));
    set (node, DrakNodeParamId::measureTypeFlags, flagsFor (0x0012));
    EXPECT_TRUE (attachedOf (node)
                 == (Attached { true, false, true, false, false, false, false, false, false }));

    // a prepare registers every requested type again
    set (node, DrakNodeParamId::measureTypeFlags, flagsFor (0x0013));
    EXPECT_EQ (worker.getNumPipelines(), 0);
    node.prepareToPlay (rate, blockSize);
    EXPECT_EQ (worker.getNumPipelines(), 2);
    node.releaseResources();
}

TEST (NodeProcessor, EachTypeFeedsOnlyItsOwnCaptures)
{
    struct Case
    {
        std::uint16_t type;
        Filled filled; // 1 where the block must arrive
    };
    // The last case requests no type, so no capture may fill.
    const Case cases[] = {
        { MeterType::kMeter, { 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } }, // the RMS/crest capture too
        { MeterType::levels, { 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { MeterType::loudness, { 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 } },
        { MeterType::spectrum, { 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0 } },
        { MeterType::correlation30, { 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0 } },
        { MeterType::correlation10, { 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0 } },
        { MeterType::correlation3, { 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0 } },
        { MeterType::vu, { 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0 } },
        { MeterType::ledBar, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0 } },
        { 0, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        DrakNodePluginInstance node;
        prepareQuietly (node);
        set (node, DrakNodeParamId::measureTypeFlags, flagsFor (c.type));

        auto block = toneBlock (2);
        const auto original = block;
        process (node, block);

        const auto got = filledOf (node);
        // A flag of 1 expects one whole block, 64 samples; 0 expects an empty capture.
        const auto expected = [&] (int flag) { return flag * blockSize; };
        EXPECT_EQ (got.kMeter, expected (c.filled.kMeter));
        EXPECT_EQ (got.rmsCrest, expected (c.filled.rmsCrest));
        EXPECT_EQ (got.levels, expected (c.filled.levels));
        EXPECT_EQ (got.loudness, expected (c.filled.loudness));
        EXPECT_EQ (got.spectrum, expected (c.filled.spectrum));
        EXPECT_EQ (got.corr30, expected (c.filled.corr30));
        EXPECT_EQ (got.corr10, expected (c.filled.corr10));
        EXPECT_EQ (got.corr3, expected (c.filled.corr3));
        EXPECT_EQ (got.vu, expected (c.filled.vu));
        EXPECT_EQ (got.ledBar, expected (c.filled.ledBar));
        EXPECT_EQ (got.analyser, 0);

        // the audio passes unchanged
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (std::memcmp (block.getReadPointer (ch),
                                    original.getReadPointer (ch),
                                    blockSize * sizeof (float)),
                       0);
    }
}

TEST (NodeProcessor, MonoInStereoOutMeasuresTheInputAndSilenceForTheMissingChannel)
{
    DrakNodePluginInstance node;
    prepareQuietly (node, 1, 2);
    // Lets the message thread deliver, so the stereo flag has its final value before it is read.
    qvtest::pumpPending();
    EXPECT_TRUE (sameVar (valueOf (node, DrakNodeParamId::isNodeStereo), true));

    set (node,
         DrakNodeParamId::measureTypeFlags,
         flagsFor (MeterType::vu | MeterType::ledBar | MeterType::levels | MeterType::kMeter));
    // The captures are stereo although the input is mono.
    EXPECT_EQ (node.getVuPipeline().getCapture().getNumChannels(), 2);
    EXPECT_EQ (node.getLevelPipeline().getCapture().getNumChannels(), 2);
    EXPECT_EQ (node.getDorrPipeline().getCapture().getNumChannels(), 2);

    // what a host hands a mono-in, stereo-out plug-in: the input, then an output-only channel
    auto block = toneBlock (2);
    // Channel 1 holds what the host leaves in an output-only channel; 1000.0 is far from anything
    // the input could give.
    block.clear (1, 0, blockSize);
    juce::FloatVectorOperations::fill (block.getWritePointer (1), 1000.0f, blockSize); // not the input's
    // 12000 / 64 = 187 blocks, 11968 samples, enough for at least one hop of the VU pipeline.
    for (int i = 0; i < 12000 / blockSize; ++i)
        process (node, block);

    // one worker pass, run here (the worker is disabled)
    auto& vu = node.getVuPipeline();
    // The same order the worker uses: begin a pass, pull and process every ready frame, then
    // publish one result.
    vu.beginPass();
    int hops = 0;
    while (vu.pullFrame())
    {
        vu.process();
        ++hops;
    }
    vu.publish (0.01);
    ASSERT_GT (hops, 0);

    const auto& held = vu.getEngine().heldRecord;
    EXPECT_GT (held.peakMax[0], -20.0f); // the 0.25 tone
    EXPECT_LT (held.peakMax[1], -150.0f); // silence, not the output-only channel

    // the K-meter too: the output-only channel's 1000.0 would read far over full scale
    auto& kmtr = node.getKmtrPipeline();
    kmtr.beginPass();
    while (kmtr.pullFrame())
        kmtr.process();
    kmtr.publish (0.01);
    juce::qv::dsp_meter::MData_KMTR<2> k {};
    // readResponse gives the K-meter's published result for the checks below.
    kmtr.readResponse (k);
    EXPECT_GT (k.peak[0], -20.0f);
    EXPECT_LT (k.peak[1], -100.0f);
    EXPECT_EQ (k.overCount[1], 0u);
}

TEST (NodeProcessor, HostTransportStartsAndPausesTheLoudnessMeterWithAutoPlay)
{
    DrakNodePluginInstance node;
    FixedPlayHead playHead;
    node.setPlayHead (&playHead);
    prepareQuietly (node);
    set (node, DrakNodeParamId::measureTypeFlags, flagsFor (MeterType::loudness));
    auto block = toneBlock (2);

    // without auto-play the host's transport is not followed
    playHead.playing = true;
    process (node, block);
    // 0 stays: with auto-play off, a playing transport changes nothing.
    EXPECT_EQ (node.getLufsPlayState(), 0);

    set (node, DrakNodeParamId::lufsAutoPlay, true);
    process (node, block);
    EXPECT_EQ (node.getLufsPlayState(), 2);
    // The processor's state moves at once; the lufsPlay parameter follows only after the message
    // thread runs, hence the wait.
    EXPECT_TRUE (qvtest::pumpUntil ([&] { return (int) valueOf (node, DrakNodeParamId::lufsPlay) == 2; }));

    playHead.playing = false;
    process (node, block);
    // A stopped transport moves the play state from 2 to 3.
    EXPECT_EQ (node.getLufsPlayState(), 3);
    EXPECT_TRUE (qvtest::pumpUntil ([&] { return (int) valueOf (node, DrakNodeParamId::lufsPlay) == 3; }));

    // without the loudness type the transport is not looked at
    set (node, DrakNodeParamId::measureTypeFlags, flagsFor (MeterType::kMeter));
    playHead.playing = true;
    process (node, block);
    // The state stays 3 although the transport plays again.
    EXPECT_EQ (node.getLufsPlayState(), 3);
    node.setPlayHead (nullptr);
}

TEST (NodeProcessor, TrackNameAndColourReachTheLabelAndColour)
{
    struct Case
    {
        juce::Colour colour;
        juce::int32 expected;
    };
    const Case cases[] = {
        { juce::Colour (0xFF000000), (juce::int32) ShmFormat::defaultColour }, // opaque black: ignored
        { juce::Colour (0xFFFFFFFF), (juce::int32) ShmFormat::defaultColour }, // opaque white: ignored
        { juce::Colour(), (juce::int32) ShmFormat::defaultColour }, // no colour known
        { juce::Colour (0x00FFFFFF), (juce::int32) ShmFormat::defaultColour }, // white once made opaque
        { juce::Colour (0x80336699), (juce::int32) 0xFF336699 }, // used with alpha 0xFF
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.colour.toDisplayString (true));
        DrakNodePluginInstance node;
        node.updateTrackProperties ({ "Kick", c.colour });
        qvtest::pumpPending();

        EXPECT_EQ ((juce::int32) (int) valueOf (node, DrakNodeParamId::instanceColour), c.expected);
        EXPECT_EQ (valueOf (node, DrakNodeParamId::instanceLabel).toString(), "Kick");
        EXPECT_TRUE (node.getShmWriter().hasTrackName());
        EXPECT_EQ (node.getShmWriter().hasTrackColour(),
                   c.expected != (juce::int32) ShmFormat::defaultColour);
    }

    DrakNodePluginInstance node;
    // A 200-character name is kept as 127 characters by the resolver and shortened to 31 for the
    // label.
    node.updateTrackProperties ({ juce::String (std::string (200, 'x')), {} });
    qvtest::pumpPending();
    EXPECT_EQ (node.getShmWriter().getLabelResolver().getTrackName().length(), 127);
    EXPECT_EQ (valueOf (node, DrakNodeParamId::instanceLabel).toString(),
               juce::String (std::string (31, 'x')));
}

TEST (NodeProcessor, SettingsReachTheEngines)
{
    DrakNodePluginInstance node;
    auto& spectrum = node.getFftPipeline().getEngine().getResponse();
    // No scale has been applied yet, so the rate is still the engine's initial 24.
    EXPECT_FLOAT_EQ (spectrum.getReturnRate(), 24.0f); // no initial call for the scale

    struct ScaleCase
    {
        juce::uint8 lastByte;
        size_t size;
        float rate;
    };
    // each applied rate differs from the one before it, and the short block comes after 32, a rate
    // that neither its last byte nor the fallback gives: a value left alone cannot pass for a new one
    for (const auto& c : { ScaleCase { 0xE8, 9, 8.0f },
                           ScaleCase { 0xA0, 9, 32.0f },
                           ScaleCase { 0xD0, 8, 32.0f }, // too short: the rate stays
                           ScaleCase { 0xD0, 9, 16.0f },
                           ScaleCase { 0xA0, 12, 32.0f } })
    {
        juce::MemoryBlock scale (c.size, true);
        // A block of 9 bytes or more gets its byte 8 set; a shorter one its last byte; all others
        // stay zero. The 12-byte case giving 32, like 0xA0 at 9 bytes, shows byte 8 is the one
        // read.
        if (c.size >= 9)
            scale[8] = (char) c.lastByte;
        else
            scale[c.size - 1] = (char) c.lastByte;
        set (node, DrakNodeParamId::rtaScale, juce::var (scale));
        EXPECT_FLOAT_EQ (spectrum.getReturnRate(), c.rate) << c.size;
    }

    set (node, DrakNodeParamId::dorroughType, 2);
    EXPECT_EQ (node.getDorrPipeline().getEngine().getType(), 2);

    set (node, DrakNodeParamId::lufsPlay, 2);
    EXPECT_EQ (node.getLufsPlayState(), 2);
    EXPECT_EQ (node.getLufsPipeline().getEngine().requestedPlayState.load(), 2);
}

TEST (NodeProcessor, ProcessBlockNeverAllocatesWithEveryTypeRequested)
{
    DrakNodePluginInstance node;
    FixedPlayHead playHead;
    playHead.playing = true;
    node.setPlayHead (&playHead);
    set (node, DrakNodeParamId::lufsAutoPlay, true);
    // Preparing before the set registers the pipelines now, so any allocation falls outside the
    // measured loop.
    node.prepareToPlay (rate, blockSize);
    set (node, DrakNodeParamId::measureTypeFlags, flagsFor (0x07F6));

    auto block = toneBlock (2);
    juce::MidiBuffer midi;
    const long n = qvtest::allocationsDuring (
        [&]
        {
            // 3000 blocks of 64 samples is 192000 samples, four seconds at 48 kHz, with a playing
            // transport and auto-play so the loudness transport path runs too.
            for (int i = 0; i < 3000; ++i)
                node.processBlock (block, midi);
        });
    EXPECT_EQ (n, 0);

    node.releaseResources();
    node.setPlayHead (nullptr);
}

TEST (NodeProcessor, SetsChangeWhileTheAudioThreadFeedsAndTheWorkerMeasures)
{
    DrakNodePluginInstance node;
    node.prepareToPlay (rate, blockSize);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio (
        [&]
        {
            auto block = toneBlock (2);
            juce::MidiBuffer midi;
            while (! stop.load())
            {
                node.processBlock (block, midi);
                blocks.fetch_add (1);
            }
        });

    // Includes the no-slot bit, every type, a single high type and the empty set; 200 rounds cycle
    // these eight 25 times.
    const std::uint32_t sets[] = { 0x0002, 0x0012, 0x0001, 0x07F6, 0x0013, 0x0400, 0x0264, 0 };
    for (int round = 0; round < 200; ++round)
    {
        const auto types = sets[(size_t) round % std::size (sets)];
        set (node, DrakNodeParamId::measureTypeFlags, flagsFor (types));
        set (node, DrakNodeParamId::dorroughType, round % 4);

        // let the audio thread see each set before the next
        const int seen = blocks.load();
        // Waits for two more blocks so the audio thread has processed at least one whole block
        // under the new set.
        while (blocks.load() < seen + 2)
            std::this_thread::yield();
    }

    // The final set is made while the audio thread still runs, and must be the one left requested
    // after it stops.
    set (node, DrakNodeParamId::measureTypeFlags, flagsFor (0x07F6));
    stop.store (true);
    audio.join();

    EXPECT_EQ (node.getRequestedTypes(), 0x07F6);
    node.releaseResources();
}

TEST (NodeProcessor, AHostThreadSavesAndLoadsWhileTheLabelChanges)
{
    DrakNodePluginInstance node;
    const auto state = stateWithEntries ({ { "LUFS TARGET", -20.0 } }, "Saved label");

    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 };
    std::atomic<bool> finished { false };
    std::thread host (
        [&]
        {
            while (! stop.load())
            {
                juce::MemoryBlock block;
                node.getStateInformation (block);
                node.setStateInformation (state.getData(), (int) state.getSize());
                saves.fetch_add (1);
            }
            finished.store (true);
        });

    for (int round = 0; round < 100; ++round)
    {
        node.updateTrackProperties (
            { "Track " + juce::String (round), juce::Colour (0xFF102030u + (juce::uint32) round) });
        qvtest::pumpPending();

        // the host's state calls hold the message thread between messages: keep it dispatching
        const int seen = saves.load();
        // Each round waits for at least one more save, so labels change between the host's calls
        // rather than only before or after them.
        ASSERT_TRUE (qvtest::pumpUntil ([&] { return saves.load() >= seen + 1; }));
    }

    stop.store (true);
    EXPECT_TRUE (qvtest::pumpUntil ([&] { return finished.load(); }));
    host.join();

    // The last label comes from round 99, and the target from the state the host loaded.
    EXPECT_TRUE (qvtest::pumpUntil (
        [&] { return valueOf (node, DrakNodeParamId::instanceLabel).toString() == "Track 99"; }));
    EXPECT_TRUE (
        qvtest::pumpUntil ([&] { return sameVar (valueOf (node, DrakNodeParamId::lufsTarget), -20.0); }));
}
