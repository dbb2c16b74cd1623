#pragma once

#include "DrakNodeParamsManager.h"
#include "dsp_meter/MPipeline_Correl_WMB.h"
#include "dsp_meter/MPipeline_Dorr.h"
#include "dsp_meter/MPipeline_FFT.h"
#include "dsp_meter/MPipeline_KMTR.h"
#include "dsp_meter/MPipeline_LEVEL.h"
#include "dsp_meter/MPipeline_LUFS.h"
#include "dsp_meter/MPipeline_RMS_CF.h"
#include "dsp_meter/MPipeline_RTA.h"
#include "dsp_meter/MPipeline_VU_dbfs.h"
#include "dsp_meter/MWorkerThread.h"
#include "framework/core/CommandManager.h"
#include "framework/core/ThreadBarierNonAutomatableParameter.h"
#include "framework/plugin/QvEditorOpener.h"
#include "framework/plugin/QvPluginInstance.h"
#include "node/link/DrakNode_ShmWriter.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

/** The node's audio processor: the object a host creates for "QV Dialrack Node" on a track. It
    passes the audio through unchanged and measures it for the meter types the hub requests from
    this node, which the link controller writes into parameter 57 ("MEASURE TYPE FLAGS", the set
    in bits 16 to 31). The parameter callback turns that set into the worker's pipeline list;
    processBlock pushes each block only into the captures of the requested types.

    Threads: processBlock and processBlockBypassed run on the audio thread and neither allocate,
    lock nor wait (the requested set is one atomic; the loudness transport goes to the message
    thread through a real-time hand-over). The parameter callback, updateTrackProperties and
    destruction run on the message thread; prepareToPlay and releaseResources on the thread the
    host calls them from, which also runs the set's update. The constructor starts no thread or
    timer and attaches to nothing.
*/
class DrakNodePluginInstance
    : public juce::QvPluginInstance
    , public juce::CommandManager
    , public juce::QvParamsManager::NonAutomatableParamListener
{
public:
    using LufsPipeline = juce::qv::dsp_meter::MPipeline_LUFS<2>;
    using KmtrPipeline = juce::qv::dsp_meter::MPipeline_KMTR<2, 2>;
    using RmsCrestPipeline = juce::qv::dsp_meter::MPipeline_RMS_CF<2>;
    using AnalyserPipeline = juce::qv::dsp_meter::MPipeline_RTA<2>;
    using FftPipeline = juce::qv::dsp_meter::MPipeline_FFT<2>;
    using CorrelPipeline = juce::qv::dsp_meter::MPipeline_Correl_WMB<2>;
    using VuPipeline = juce::qv::dsp_meter::MPipeline_VU_dbfs<2, 2>;
    using LevelPipeline = juce::qv::dsp_meter::MPipeline_LEVEL<2>;
    using DorrPipeline = juce::qv::dsp_meter::MPipeline_Dorr<2, 2>;
    using MeterWorker = juce::qv::dsp_meter::MWorkerThread<2>;

    static constexpr int correlationBandCounts[] = { 30, 10, 3 };
    static constexpr float correlationIntegrationMs = 100.0f;
    static constexpr int spectrumOrder = 12;

    DrakNodePluginInstance();
    ~DrakNodePluginInstance() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::QvPluginInstance::processBlock;
    using juce::QvPluginInstance::processBlockBypassed;

    /** Builds the node's editor. The editor library sits on top of this one, so it installs its
        factory once per process (the plug-in entry point does); without one the node has none. */
    using EditorOpener = juce::QvEditorOpener<DrakNodePluginInstance, DrakNodeParamsManager>;
    using EditorFactory = EditorOpener::Factory;
    static void setEditorFactory (EditorFactory factory) noexcept { EditorOpener::install (factory); }

    bool hasEditor() const override { return EditorOpener::isInstalled(); }
    /** A new editor, kept in the list of open editors until it goes; null without a factory. */
    juce::AudioProcessorEditor* createEditor() override { return editorOpener.open (*this, *paramsManager); }
    /** Called by an editor that goes. */
    void removeOpenEditor (juce::AudioProcessorEditor* editor) { editorOpener.close (editor); }
    int getNumOpenEditors() const noexcept { return editorOpener.getNumOpen(); }

    void updateTrackProperties (const TrackProperties& properties) override;

    /** The node has no presets and no device chooser: every command ends here and does nothing. */
    void commandFallback (std::unique_ptr<juce::QvCommand>& command) override;

    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;

    //==============================================================================
    DrakNodeParamsManager& getNodeParams() const noexcept { return *paramsManager; }
    DrakNode_ShmWriter& getShmWriter() noexcept { return shmWriter; }
    const DrakNode_ShmWriter& getShmWriter() const noexcept { return shmWriter; }

    RmsCrestPipeline& getRmsCrestPipeline() noexcept { return rmsCrestPipeline; }
    LufsPipeline& getLufsPipeline() noexcept { return lufsPipeline; }
    KmtrPipeline& getKmtrPipeline() noexcept { return kmtrPipeline; }
    AnalyserPipeline& getAnalyserPipeline() noexcept { return analyserPipeline; }
    FftPipeline& getFftPipeline() noexcept { return fftPipeline; }
    /** 0, 1, 2: the 30-, 10- and 3-band correlation (others are clamped). */
    CorrelPipeline& getCorrelPipeline (int mode) noexcept
    {
        return correlPipelines[(size_t) juce::jlimit (0, 2, mode)];
    }
    VuPipeline& getVuPipeline() noexcept { return vuPipeline; }
    LevelPipeline& getLevelPipeline() noexcept { return levelPipeline; }
    DorrPipeline& getDorrPipeline() noexcept { return dorrPipeline; }
    MeterWorker& getMeterWorker() noexcept { return meterWorker; }

    /** The requested meter-type set (parameter 57 shifted down), as processBlock reads it. */
    std::uint16_t getRequestedTypes() const noexcept { return requestedTypes.load(); }
    int getLufsPlayState() const noexcept { return lufsPlayState.load(); }

protected:
    /** The host state (DrakNodeParamsManager), from any host thread. */
    void saveState (juce::MemoryBlock& destData) override;
    void loadState (const void* data, int sizeInBytes) override;

private:
    using RealtimeHandOver = juce::ThreadBarierNonAutomatableParameter::RealtimeHandOver;

    /** The pipeline that measures one meter-type bit for the hub, or null. */
    juce::qv::dsp_meter::MWorkerPipeline<2>* pipelineOfType (std::uint16_t type) noexcept;
    void updateMeasurementSet (int flagsValue);
    void followHostTransport() noexcept;
    void applyLedBarType (int type);

    DrakNodeParamsManager* paramsManager = nullptr;
    juce::ThreadBarierNonAutomatableParameter stereoHandOver;
    juce::ThreadBarierNonAutomatableParameter preparedHandOver; // kept for its parameter; never fed
    EditorOpener editorOpener;

    RmsCrestPipeline rmsCrestPipeline;
    LufsPipeline lufsPipeline;
    KmtrPipeline kmtrPipeline;
    AnalyserPipeline analyserPipeline; // built, never prepared, fed or run
    FftPipeline fftPipeline;
    std::array<CorrelPipeline, 3> correlPipelines;
    VuPipeline vuPipeline;
    LevelPipeline levelPipeline;
    DorrPipeline dorrPipeline;
    MeterWorker meterWorker; // after the pipelines: it goes (and stops) first

    juce::ThreadBarierNonAutomatableParameter lufsPlayHandOver;

    // Written by the parameter callback, read by processBlock.
    std::atomic<std::uint16_t> requestedTypes { 0 };
    // processBlock's own decoded copy of the set.
    std::uint16_t lastSeenTypes = 0;
    struct Feeds
    {
        bool kMeter = false, levels = false, loudness = false, spectrum = false, correlation30 = false,
             correlation10 = false, correlation3 = false, vu = false, ledBar = false;
    } feeds;

    std::atomic<bool> lufsAutoPlay { false };
    std::atomic<int> lufsPlayState { 0 };
    std::atomic<int> preparedBlockSize { 0 };

    DrakNode_ShmWriter shmWriter;

    // Last: they go first, before anything the callback touches.
    std::vector<juce::QvParamsManager::NonAutomatableListenerHandle> parameterListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrakNodePluginInstance)
};
