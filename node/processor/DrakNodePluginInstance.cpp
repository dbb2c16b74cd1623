/*
 * Measures the audio passing through the node without changing it: each block is pushed into the
 * captures of only those meter pipelines whose bits are set in the requested-type set, and a
 * worker runs the pipelines on its list. The constructor wires the writer's result callbacks, the
 * correlation settings and the parameter listeners while writer, timer and worker stay off.
 * prepareToPlay stops all three, prepares every pipeline, rebuilds the worker's list from the
 * requested set and only then restarts them. Parameter changes arrive in
 * nonAutomatableParamValueChanged, which either sets engine options or, for the measure-type
 * flags, calls updateMeasurementSet. That method edits the worker's list and publishes the atomic
 * set that processBlock reads.
 */
#include "DrakNodePluginInstance.h"

#include "dsp_meter/MeterSettingCodes.h"
#include "node/params/DrakNodeParamIds.h"
#include "shared_names/LoudnessPlayState.h"
#include "shared_names/MeterTypeBits.h"

namespace
{
namespace ParamId = DrakNodeParamId;
namespace MeterType = juce::qv::MeterType;
using juce::qv::LoudnessPlayState;
using namespace juce::qv::dsp_meter::setting_codes;

// Play states as plain ints, so they can be compared with and stored into the atomic lufsPlayState
// and handed to the engine.
constexpr int playing = toInt (LoudnessPlayState::playing);
constexpr int paused = toInt (LoudnessPlayState::paused);

// index is the parameter listened to; initialCall is passed negated as the third argument of
// addNonAutomatableParamListener.
struct Registration
{
    int index;
    bool initialCall;
};

// The parameter callback's registrations, in order; the initial calls apply the defaults.
constexpr Registration parameterRegistrations[] = {
    { ParamId::dorroughType, true },
    { ParamId::vuStyle, true },
    { ParamId::measureTypeFlags, true },
    { ParamId::kmeterItur, true },
    { ParamId::kmeterMode, true },
    { ParamId::rtaScale, false },
    { ParamId::lufsPlay, true },
    { ParamId::lufsAutoPlay, true },
    { ParamId::lufsTarget, true },
    { ParamId::lufsDbtpLimit, true },
    { ParamId::lufsMessageA, true },
    { ParamId::lufsMessageB, true },
    { 15, true },
    { 16, true },
    { 17, true },
    { 18, true },
    { 19, true },
    { 20, true },
    { 21, true },
    { ParamId::lufsHoldAllWarnings, true },
    { ParamId::lufsIntegrationTime, true },
    { ParamId::lufsPropertyButton, true },
    { ParamId::lufsShortMin, true },
    { ParamId::lufsShortMax, true },
    { ParamId::resetLufs, false },
    { ParamId::resetLufsTruePeak, false },
    { ParamId::resetLufsMomentary, false },
    { ParamId::resetLevel, false },
};

// Order in which a new set removes and adds pipelines.
constexpr std::uint16_t setUpdateOrder[] = { MeterType::levels,        MeterType::correlation30,
                                             MeterType::correlation10, MeterType::correlation3,
                                             MeterType::spectrum,      MeterType::kMeter,
                                             MeterType::loudness,      MeterType::vu,
                                             MeterType::ledBar };

} // namespace

// paramsManager is taken back from the base class as the DrakNodeParamsManager made in the base
// initialiser; the hand-overs and shmWriter that follow can use it only because the header
// declares paramsManager before them.
DrakNodePluginInstance::DrakNodePluginInstance()
    : juce::QvPluginInstance (std::make_unique<DrakNodeParamsManager> (*this),
                              makeBusesProperties(),
                              "QV Dialrack Node")
    , paramsManager (&static_cast<DrakNodeParamsManager&> (getParamsManager()))
    , stereoHandOver (paramsManager, ParamId::isNodeStereo)
    , preparedHandOver (paramsManager, ParamId::preparedToPlay)
    , lufsPlayHandOver (paramsManager, ParamId::lufsPlay, RealtimeHandOver::yes)
    , shmWriter (*this, *paramsManager)
{
    // Set before any prepare, so the first prepareToPlay already prepares fftPipeline at the
    // header's spectrumOrder of 12.
    fftPipeline.setOrder (spectrumOrder);

    // Publishing, its timer and the worker's processing all start off; only prepareToPlay turns
    // them on, once the pipelines are prepared.
    shmWriter.setEnabled (false);
    shmWriter.stopTimer();
    meterWorker.disableProcessing();

    // the worker is not running yet: the link's result callbacks go in before any publish
    shmWriter.installResultCallbacks ({ vuPipeline.getEngine(),
                                        lufsPipeline.getEngine(),
                                        correlPipelines[0].getEngine(),
                                        correlPipelines[1].getEngine(),
                                        correlPipelines[2].getEngine(),
                                        kmtrPipeline.getEngine(),
                                        fftPipeline.getEngine(),
                                        levelPipeline.getEngine(),
                                        dorrPipeline.getEngine() });

    addCommandListener (paramsManager);

    // All three correlation pipelines get the same 100 ms integration; index 0, 1 and 2 get 30, 10
    // and 3 bands, matching correlation30, correlation10 and correlation3 in pipelineOfType.
    for (size_t i = 0; i < correlPipelines.size(); ++i)
    {
        correlPipelines[i].setIntegrationTime (correlationIntegrationMs);
        correlPipelines[i].setBandCount (correlationBandCounts[i]);
    }

    // Reserving first keeps the vector from reallocating inside the loop; each returned handle is
    // held until the destructor clears the vector.
    parameterListeners.reserve (std::size (parameterRegistrations));
    for (const auto& r : parameterRegistrations)
        parameterListeners.push_back (
            paramsManager->addNonAutomatableParamListener (this, r.index, ! r.initialCall));
}

// beginDestruction runs first; the command listener and the parameter listener handles are then
// dropped in the body, before any member is destroyed.
DrakNodePluginInstance::~DrakNodePluginInstance()
{
    beginDestruction();
    removeCommandListener (paramsManager);
    parameterListeners.clear();

    // The link controller (it disconnects), the loudness hand-over, the worker (stopped with its
    // time-out) and the pipelines go in reverse order of declaration.
}

//==============================================================================
void DrakNodePluginInstance::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The list is emptied before processing is disabled and the pipelines are re-prepared, so the
    // rebuild below starts from an empty list.
    meterWorker.clearPipelines();
    shmWriter.setEnabled (false);
    shmWriter.stopTimer();
    meterWorker.disableProcessing(); // returns after a running pass: the pipelines are free
    preparedBlockSize.store (maximumExpectedSamplesPerBlock);

    const auto layout = getBusesLayout();
    const int in = layout.getMainInputChannels();
    const int out = layout.getMainOutputChannels();
    // The k-meter, VU and LED-bar pipelines are sized for all output channels and the others for
    // the main input; the level pipeline takes at most two outputs, for example 2 of 6 outputs or
    // 1 of 1.
    const int total = getTotalNumOutputChannels();
    const int block = maximumExpectedSamplesPerBlock;

    fftPipeline.prepare (block, in, sampleRate);
    for (auto& p : correlPipelines)
        p.prepare (block, in, sampleRate);
    lufsPipeline.prepare (block, in, sampleRate);
    kmtrPipeline.prepare (block, total, sampleRate);
    rmsCrestPipeline.prepare (block, in, sampleRate);
    vuPipeline.prepare (block, total, sampleRate);
    dorrPipeline.prepare (block, total, sampleRate);
    levelPipeline.prepare (block, juce::jmin (out, 2), sampleRate);

    sendPreparedToPlay();

    shmWriter.connect (false);

    // Every pipeline left the worker above: taking the set makes every requested type new.
    const auto taken = requestedTypes.exchange (0);
    // Example: if requestedTypes held levels and vu, it becomes 0; updateMeasurementSet gets those
    // bits shifted back up by measureTypeShift, finds neither in its previous set (now 0) and adds
    // both pipelines.
    updateMeasurementSet ((int) taken << ParamId::measureTypeShift);

    // Stereo is judged from the main output count, so 2 or more outputs reports true even when the
    // input is mono.
    stereoHandOver.setValue (out >= 2);

    // Writer, timer and worker restart last, after every pipeline is prepared and the worker's
    // list is rebuilt.
    shmWriter.setEnabled (true);
    shmWriter.startTimer (DrakNode_ShmWriter::tickMs);
    meterWorker.enableProcessing();
}

// Stops the same three things as the start of prepareToPlay but keeps the worker's list and the
// requested set, which the next prepareToPlay takes and rebuilds from.
void DrakNodePluginInstance::releaseResources()
{
    shmWriter.setEnabled (false);
    shmWriter.stopTimer();
    meterWorker.disableProcessing();
}

//==============================================================================
void DrakNodePluginInstance::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Pipelines prepared for more channels than the view has (a mono input with stereo output)
    // store silence for the missing ones.
    const auto view = mainInputView (buffer);

    // The acquire load pairs with the release store at the end of updateMeasurementSet.
    const auto types = requestedTypes.load (std::memory_order_acquire);
    // The set is decoded into feeds only when it changes, so each block costs one load and one
    // compare; lastSeenTypes and feeds are touched only here, on the audio thread.
    if (types != lastSeenTypes)
    {
        lastSeenTypes = types;
        const auto has = [types] (std::uint16_t bit) { return (types & bit) != 0; };
        feeds = { has (MeterType::kMeter),        has (MeterType::levels),
                  has (MeterType::loudness),      has (MeterType::spectrum),
                  has (MeterType::correlation30), has (MeterType::correlation10),
                  has (MeterType::correlation3),  has (MeterType::vu),
                  has (MeterType::ledBar) };
    }

    // The k-meter bit also feeds the RMS/crest pipeline, which has no case in pipelineOfType.
    if (feeds.kMeter)
    {
        kmtrPipeline.getCapture().push (view);
        rmsCrestPipeline.getCapture().push (view);
    }

    if (feeds.levels)
        levelPipeline.getCapture().push (view);

    if (feeds.loudness)
    {
        // The transport is followed only while loudness is requested, and before the block is
        // pushed.
        followHostTransport();
        lufsPipeline.getCapture().push (view);
    }

    if (feeds.spectrum)
        fftPipeline.getCapture().push (view);
    if (feeds.correlation30)
        correlPipelines[0].getCapture().push (view);
    if (feeds.correlation10)
        correlPipelines[1].getCapture().push (view);
    if (feeds.correlation3)
        correlPipelines[2].getCapture().push (view);
    if (feeds.vu)
        vuPipeline.getCapture().push (view);
    if (feeds.ledBar)
        dorrPipeline.getCapture().push (view);
}

// With auto play on, a playing host moves any state other than playing to playing; a stopped host
// moves only playing to paused, so ready, stopped and paused stay as they are. Each change is
// stored and also sent through the real-time hand-over to the lufsPlay parameter, only on a
// transition.
void DrakNodePluginInstance::followHostTransport() noexcept
{
    if (! lufsAutoPlay.load())
        return;

    // With no play head, or no position for this block, the state stays unchanged.
    auto* hostPlayHead = getPlayHead();
    if (hostPlayHead == nullptr)
        return;

    const auto position = hostPlayHead->getPosition();
    if (! position.hasValue())
        return;

    if (position->getIsPlaying())
    {
        if (lufsPlayState.load() != playing)
        {
            lufsPlayState.store (playing);
            lufsPlayHandOver.setValueFromAudioThread (playing);
        }
    }
    else if (lufsPlayState.load() == playing)
    {
        lufsPlayState.store (paused);
        lufsPlayHandOver.setValueFromAudioThread (paused);
    }
}

// Bypassed blocks are neither measured nor sent through transport following; only output channels
// above the main input are cleared.
void DrakNodePluginInstance::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    clearOutputChannelsAboveMainInput (buffer);
}

//==============================================================================
juce::qv::dsp_meter::MWorkerPipeline<2>* DrakNodePluginInstance::pipelineOfType (std::uint16_t type) noexcept
{
    switch (type)
    {
        case MeterType::kMeter:
            return &kmtrPipeline;
        case MeterType::levels:
            return &levelPipeline;
        case MeterType::loudness:
            return &lufsPipeline;
        case MeterType::spectrum:
            return &fftPipeline;
        case MeterType::correlation30:
            return &correlPipelines[0];
        case MeterType::correlation10:
            return &correlPipelines[1];
        case MeterType::correlation3:
            return &correlPipelines[2];
        case MeterType::vu:
            return &vuPipeline;
        case MeterType::ledBar:
            return &dorrPipeline;
        // Any value that is not exactly one of the listed bits, including a combination of bits,
        // gives null.
        default:
            return nullptr;
    }
}

// Example: wanted holds levels and spectrum, previous holds levels and vu; levels stays because it
// is already listed, spectrum is added, and vu and every other unwanted type get removePipeline,
// whether or not they were listed.
void DrakNodePluginInstance::updateMeasurementSet (int flagsValue)
{
    // The set lives above measureTypeShift; the value is shifted as unsigned, so a set top bit
    // cannot sign-extend, and narrowing to 16 bits keeps only the set.
    const auto wanted = (std::uint16_t) ((juce::uint32) flagsValue >> ParamId::measureTypeShift);
    const auto previous = requestedTypes.load();

    // The "no slot or no live request" bit empties the list; types already requested are then
    // not added again (only a type that is new to the set is).
    if ((wanted & MeterType::noMeterSlot) != 0)
        meterWorker.clearPipelines();

    for (const auto type : setUpdateOrder)
    {
        auto* pipeline = pipelineOfType (type);
        if ((wanted & type) == 0)
            meterWorker.removePipeline (pipeline);
        else if ((previous & type) == 0)
            meterWorker.addPipeline (pipeline);
    }

    // Stored only after the worker's list has been edited, with release so processBlock's acquire
    // load sees the finished set.
    requestedTypes.store (wanted, std::memory_order_release);
}

void DrakNodePluginInstance::applyLedBarType (int type)
{
    auto& engine = dorrPipeline.getEngine();
    // A repeated value is ignored, so setting the same type again does not reset the LED-bar
    // engine.
    if (engine.getType() != type)
        engine.setType (type); // takes the type's reference level and resets
}

void DrakNodePluginInstance::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    auto& loudness = lufsPipeline.getEngine();

    switch (index)
    {
        case ParamId::kmeterMode:
            kmtrPipeline.getEngine().setScale ((unsigned int) (int) value);
            break;

        case ParamId::kmeterItur:
            // Only the value 1 turns weighting on; 0 and any other value turn it off.
            kmtrPipeline.getEngine().setWeighting ((int) value == 1);
            break;

        case ParamId::rtaScale:
            // The scale block is decoded to a return rate; a result of zero or less leaves the
            // current rate in place.
            if (const auto rate = spectrumReturnRateFor (value); rate > 0.0f)
                fftPipeline.getEngine().getResponse().setReturnRate (rate);
            break;

        case ParamId::vuStyle:
            // A style change re-runs the set update from the stored measure-type flags, and only
            // while VU is requested.
            if ((requestedTypes.load() & MeterType::vu) != 0)
                updateMeasurementSet (
                    (int) paramsManager->getNonAutomatableValue (ParamId::measureTypeFlags));
            break;

        case ParamId::dorroughType:
            applyLedBarType ((int) value);
            break;

        case ParamId::lufsPlay:
        {
            // Example: from paused, playing resumes the running measurement; from ready or stopped
            // the engine is reset first. In every case the new state is stored and passed to the
            // engine.
            const int state = (int) value;
            const int previous = lufsPlayState.load();

            // Playing from ready or stopped starts a new measurement; from paused it resumes.
            if (state == playing
                && (previous == toInt (LoudnessPlayState::ready)
                    || previous == toInt (LoudnessPlayState::stopped)))
                loudness.reset();

            lufsPlayState.store (state);
            loudness.setRequestedPlayState (state);
            break;
        }

        case ParamId::lufsAutoPlay:
            lufsAutoPlay.store ((bool) value);
            break;

        case ParamId::lufsTarget:
            // The value arrives as a double and is narrowed to float.
            loudness.setTarget ((float) (double) value);
            break;

        case ParamId::lufsShortMin:
            // Both short-term bounds pass through int, so the table's -30.0 arrives as -30.0 but a
            // value such as -12.5 arrives as -12.0.
            loudness.setShortTermMin ((double) (int) value);
            break;

        case ParamId::lufsShortMax:
            loudness.setShortTermMax ((double) (int) value);
            break;

        case ParamId::lufsIntegrationTime:
            // The parameter holds a choice, not a time; the mapped milliseconds are applied only
            // when greater than zero.
            if (const int ms = loudnessIntegrationTimeMsFor ((int) value); ms > 0)
                loudness.setIntegrationTimeMs (ms);
            break;

        case ParamId::lufsHoldAllWarnings:
            loudness.setHoldWarnings ((bool) value);
            break;

        case ParamId::measureTypeFlags:
            updateMeasurementSet ((int) value);
            break;

        case ParamId::resetLufs:
            // Each reset trigger acts on every change it receives, whatever the value.
            loudness.reset();
            break;

        case ParamId::resetLufsTruePeak:
            loudness.resetTruePeak();
            break;

        case ParamId::resetLufsMomentary:
            loudness.resetMomentary();
            break;

        case ParamId::resetLevel:
            levelPipeline.getEngine().resetLevels();
            break;

        default:
            break;
    }
}

//==============================================================================
void DrakNodePluginInstance::updateTrackProperties (const TrackProperties& properties)
{
    // The track name is passed on every time; the colour below is passed on only when it is a real
    // track colour.
    shmWriter.applyTrackName (properties.name);

    // Opaque black and opaque white are what hosts report for a track without a colour.
    const auto argb = properties.colour.getARGB() | 0xFF000000u;
    if (argb != 0xFF000000u && argb != 0xFFFFFFFFu)
    {
        shmWriter.setTrackColourFlag (true);
        shmWriter.handOverColour ((int) argb);
    }
}

void DrakNodePluginInstance::commandFallback (std::unique_ptr<juce::QvCommand>&) {}

//==============================================================================
void DrakNodePluginInstance::saveState (juce::MemoryBlock& destData) { paramsManager->saveState (destData); }

// Host state is read by the params manager alone, and saveState above likewise writes only the
// params manager's state.
void DrakNodePluginInstance::loadState (const void* data, int sizeInBytes)
{
    paramsManager->loadState (data, sizeInBytes);
}
