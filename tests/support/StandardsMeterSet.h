#pragma once

#include "dsp_meter/MPipeline_Correl_WMB.h"
#include "dsp_meter/MPipeline_FFT.h"
#include "dsp_meter/MPipeline_KMTR.h"
#include "dsp_meter/MPipeline_LUFS.h"

#include <array>

namespace qvtest
{
/** The four standards meters side by side in stereo, prepared, each with a record to read
    into. Pipelines are listed (all) and pushed and read in the same order. */
struct StandardsMeterSet
{
    StandardsMeterSet (int blockSize, double sampleRate)
    {
        lufs.prepare (blockSize, 2, sampleRate);
        kmtr.prepare (blockSize, 2, sampleRate);
        fft.prepare (blockSize, 2, sampleRate);
        correl.prepare (blockSize, 2, sampleRate);
    }

    std::array<juce::qv::dsp_meter::MWorkerPipeline<2>*, 4> all() noexcept
    {
        return { &lufs, &kmtr, &fft, &correl };
    }

    void push (const juce::AudioBuffer<float>& block)
    {
        lufs.getCapture().push (block);
        kmtr.getCapture().push (block);
        fft.getCapture().push (block);
        correl.getCapture().push (block);
    }

    void read()
    {
        lufs.readResponse (lufsOut);
        kmtr.readResponse (kmtrOut);
        fft.readResponse (fftOut);
        correl.readResponse (correlOut);
    }

    juce::qv::dsp_meter::MPipeline_LUFS<2> lufs;
    juce::qv::dsp_meter::MPipeline_KMTR<2, 2> kmtr;
    juce::qv::dsp_meter::MPipeline_FFT<2> fft;
    juce::qv::dsp_meter::MPipeline_Correl_WMB<2> correl;

    juce::qv::dsp_meter::MData_LUFS lufsOut;
    juce::qv::dsp_meter::MData_KMTR<2> kmtrOut;
    juce::qv::dsp_meter::MData_FFT fftOut;
    juce::qv::dsp_meter::MData_Correl_WMB correlOut { 30 };
};
} // namespace qvtest
