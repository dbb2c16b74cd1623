/*
 * Computes momentary and short-term loudness from per-hop channel energies kept in sliding arrays,
 * feeds the gated integrated and range statistics while the measurement plays, and takes the true
 * peak from an external atomic source. process runs once per hop. copyResults drives the
 * transport: it follows the requested play state and integration time, advances the measured time,
 * checks the target and writes the statistics into both records. Requests from other threads
 * arrive as atomics, consumed by applyPendingChanges or runTransport; each reset clears its own
 * state and restarts the publish buffer's readers.
 */
#include "MEngine_LUFS.h"

#include "MeterMath.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace juce::qv::dsp_meter
{
template <int NumChannels>
MEngine_LUFS<NumChannels>::MEngine_LUFS (const MClock& clockToUse)
    : Base (MData_LUFS::makeFloor(), clockToUse)
{
}

template <int NumChannels>
void MEngine_LUFS<NumChannels>::prepare (int, int numChannelsToUse, double)
{
    // With 0 channels process sums nothing, so both loudness values read the floor given by
    // silentPower.
    numChannels = juce::jlimit (0, maxChannels, numChannelsToUse);
    hopsSincePrepare = 0;
    applyPendingChanges();

    this->blockRecord = MData_LUFS::makeFloor();
    this->heldRecord = MData_LUFS::makeFloor();
    this->publishHeldAndRestartReaders();
}

template <int NumChannels>
void MEngine_LUFS<NumChannels>::process (const juce::AudioBuffer<float>& frame, int hop)
{
    auto& block = this->blockRecord;
    // Exchanging leaves -120 in the source, so each true peak is taken once; with no source the
    // value is -120.
    block.truePeak = truePeakSource != nullptr ? truePeakSource->exchange (-120.0) : -120.0;
    maxTruePeak = std::max (maxTruePeak, (float) block.truePeak);

    const int n = frame.getNumSamples();
    // A hop that is not positive or larger than the frame measures nothing beyond the true peak.
    if (hop <= 0 || n < hop)
        return;

    // The provider's first frames start with silence that never was audio.
    const int warmUpHops = n / hop - 1;
    if (hopsSincePrepare < warmUpHops)
    {
        ++hopsSincePrepare;
        return;
    }

    const int channels = std::min ({ numChannels, frame.getNumChannels(), maxChannels });
    // Both lengths count the whole window even before it fills; entries not yet filled are zero.
    const double momentaryLength = (double) (momentaryBlocks * hop);
    const double shortTermLength = (double) (shortTermBlocks * hop); // round (3 fs) at every rate
    double zM = 0.0, zS = 0.0;

    for (int c = 0; c < channels; ++c)
    {
        const double energy = energyOf (frame.getReadPointer (c), hop);

        auto& m = momentary[(size_t) c];
        // Each array slides by one entry: the oldest energy falls off the front and the newest
        // goes to the back.
        std::move (m.begin() + 1, m.end(), m.begin());
        m.back() = energy;
        auto& s = shortTerm[(size_t) c];
        std::move (s.begin() + 1, s.end(), s.begin());
        s.back() = energy;

        double sumM = 0.0, sumS = 0.0;
        for (double e : m)
            sumM += e;
        for (double e : s)
            sumS += e;
        // Each channel's mean square, weighted, adds to the summed power that loudnessOf turns
        // into LUFS.
        zM += channelWeight (c) * sumM / momentaryLength;
        zS += channelWeight (c) * sumS / shortTermLength;
    }

    // The fill counts stop at capacity; the histograms take blocks only once their window is full.
    momentaryFill = std::min (momentaryFill + 1, momentaryBlocks);
    shortTermFill = std::min (shortTermFill + 1, shortTermBlocks);

    block.momentary = loudnessOf (zM);
    block.shortTerm = loudnessOf (zS);
    maxMomentary = std::max (maxMomentary, block.momentary);

    // The gated statistics and the limit counts measure while the measurement plays.
    if (playState == playing)
    {
        if (block.shortTerm > (float) (IntegratedLoudnessHistogram::absoluteGate / 10))
        {
            // Counters grow once per hop while the short-term value stays below the minimum or
            // above the maximum.
            if (shortTermMin.load (std::memory_order_relaxed) > (double) block.shortTerm)
                ++block.belowShortMinCount;
            if ((double) block.shortTerm > shortTermMax.load (std::memory_order_relaxed))
                ++block.aboveShortMaxCount;
        }
        if (momentaryFill == momentaryBlocks)
            integrated.addBlock ((float) zM);
        if (shortTermFill == shortTermBlocks)
            range.addBlock ((float) zS);
    }

    block.integrated = (float) integrated.getResult();
    block.loudnessRange = (float) range.getResult();
}

template <int NumChannels>
void MEngine_LUFS<NumChannels>::copyResults (MData_LUFS& out, double elapsedSeconds)
{
    runTransport (elapsedSeconds);
    out = this->heldRecord;
}

template <int NumChannels>
void MEngine_LUFS<NumChannels>::applyPendingChanges() noexcept
{
    // Changing a limit restarts its counter in both records.
    if (shortTermMinChanged.exchange (false))
        this->blockRecord.belowShortMinCount = this->heldRecord.belowShortMinCount = 0;
    if (shortTermMaxChanged.exchange (false))
        this->blockRecord.aboveShortMaxCount = this->heldRecord.aboveShortMaxCount = 0;
    if (resetRequested.exchange (false))
        applyReset();
    if (truePeakResetRequested.exchange (false))
        applyTruePeakReset();
    if (momentaryResetRequested.exchange (false))
        applyMomentaryReset();
}

template <int NumChannels>
void MEngine_LUFS<NumChannels>::resetTruePeak() noexcept
{
    // The source is cleared from the calling thread at once; the worker clears the recorded maxima
    // at its next pass.
    if (truePeakSource != nullptr)
        truePeakSource->exchange (-120.0);
    truePeakResetRequested.store (true);
}

template <int NumChannels>
void MEngine_LUFS<NumChannels>::setShortTermMin (double lufs) noexcept
{
    shortTermMin.store (lufs);
    shortTermMinChanged.store (true);
}

template <int NumChannels>
void MEngine_LUFS<NumChannels>::setShortTermMax (double lufs) noexcept
{
    shortTermMax.store (lufs);
    shortTermMaxChanged.store (true);
}

template <int NumChannels>
double MEngine_LUFS<NumChannels>::energyOf (const float* x, int count) noexcept
{
    const double e = meter_math::sumOfSquares (x, count, true);
    return std::isfinite (e) ? e : 0.0; // a NaN or infinite block must not stay in the windows
}

template <int NumChannels>
float MEngine_LUFS<NumChannels>::loudnessOf (double power) noexcept
{
    // Power is floored at silentPower before the log; a power of 1.0 reads -0.691 LUFS.
    const float p = power > (double) silentPower ? (float) power : silentPower;
    return 10.0f * std::log10 (p) - 0.691f;
}

//==============================================================================
template <int NumChannels>
void MEngine_LUFS<NumChannels>::runTransport (double elapsedSeconds) noexcept
{
    // The requests as one snapshot, the integration time read first: the message thread stores
    // a play state before a later integration time, so this pass sees both or the play state.
    const int requestedMs = requestedIntegrationTimeMs.load();
    const int requested = requestedPlayState.load();
    // The play state is followed first, so a new integration time can still stop a measurement
    // started in the same pass, and time advances only if playing remains.
    followRequestedPlayState (requested);
    followIntegrationTime (requestedMs, requested);
    advancePlayingTime (elapsedSeconds);
    updatePeakExtremes();
    checkTarget();
    writeStatistics();
}

// Play starts a new measurement from ready or stopped and resumes one that is paused; ready
// also clears the values.
template <int NumChannels>
void MEngine_LUFS<NumChannels>::followRequestedPlayState (int r) noexcept
{
    if (r == playState)
        return;

    if (r == playing && (playState == ready || playState == stopped))
    {
        measuredMs = 0.0;
        playState = playing;
        applyReset();
        // restartCount survives the reset because the records keep their restarts.
        ++restartCount;
    }
    else if (r == playing)
    {
        playState = playing;
    }
    else if (r >= ready && r <= paused)
    {
        playState = r;
        if (r == ready)
            applyReset();
    }
}

// A new integration time stops a running or paused measurement and starts it afresh. The stop
// replaces the request only if no newer one came meanwhile, which then goes on from stopped.
template <int NumChannels>
void MEngine_LUFS<NumChannels>::followIntegrationTime (int requestedMs, int requestSeen) noexcept
{
    if (requestedMs == integrationTimeMs)
        return;

    integrationTimeMs = requestedMs;
    measuredMs = 0.0;
    if (playState == playing || playState == paused)
    {
        // requestSeen is the play state read in runTransport.
        requestedPlayState.compare_exchange_strong (requestSeen, stopped);
        playState = stopped;
    }
    applyReset();
    ++restartCount;
}

template <int NumChannels>
void MEngine_LUFS<NumChannels>::advancePlayingTime (double elapsedSeconds) noexcept
{
    if (playState != playing)
        return;

    // Time advances only while playing, so a pause keeps measuredMs.
    measuredMs += 1000.0 * elapsedSeconds;
    msSinceWarning += 1000.0 * elapsedSeconds;
    if (measuredMs >= (double) integrationTimeMs)
        integrationTimeReached = true;
}

template <int NumChannels>
void MEngine_LUFS<NumChannels>::updatePeakExtremes() noexcept
{
    maxTruePeak = std::max (maxTruePeak, (float) this->blockRecord.truePeak);
    maxMomentary = std::max (maxMomentary, this->blockRecord.momentary);
}

// Once the integration time is reached while playing: the warning against the target, and
// the extremes of the integrated loudness.
template <int NumChannels>
void MEngine_LUFS<NumChannels>::checkTarget() noexcept
{
    if (playState != playing || ! integrationTimeReached)
        return;

    const float integratedNow = this->blockRecord.integrated;
    // A miss beyond the tolerance sets both flags and restarts the warning time; the held flag
    // clears only after warningHoldMs without a new miss, and neither clears while holdWarnings is
    // set.
    if (std::abs (target.load() - integratedNow) > targetToleranceLu)
    {
        msSinceWarning = 0.0;
        targetWarning = true;
        targetWarningHold = true;
    }
    else if (! holdWarnings.load())
    {
        targetWarning = false;
        if (msSinceWarning > warningHoldMs)
            targetWarningHold = false;
    }

    // Only integrated values of -70 or more that differ from the last one move the extremes.
    if (integratedNow >= -70.0f && integratedNow != lastIntegrated)
    {
        lastIntegrated = integratedNow;
        minIntegrated = std::min (minIntegrated, integratedNow);
        maxIntegrated = std::max (maxIntegrated, integratedNow);
    }
}

template <int NumChannels>
void MEngine_LUFS<NumChannels>::writeStatistics() noexcept
{
    // Both records get the statistics, so either one handed out carries them.
    for (auto* r : { &this->blockRecord, &this->heldRecord })
    {
        r->maxTruePeak = maxTruePeak;
        r->maxMomentary = maxMomentary;
        r->lastIntegrated = lastIntegrated;
        r->minIntegrated = minIntegrated;
        r->maxIntegrated = maxIntegrated;
        r->targetWarning = targetWarning ? 1 : 0;
        r->targetWarningHold = targetWarningHold ? 1 : 0;
        r->integrationTimeReached = integrationTimeReached ? 1 : 0;
        r->measuredMs = measuredMs;
        r->restartCount = (std::uint32_t) restartCount;
    }
}

//==============================================================================
template <int NumChannels>
void MEngine_LUFS<NumChannels>::applyReset() noexcept
{
    if (truePeakSource != nullptr)
        truePeakSource->exchange (-120.0);
    for (auto& w : momentary)
        w.fill (0.0);
    for (auto& w : shortTerm)
        w.fill (0.0);
    momentaryFill = shortTermFill = 0;
    hopsSincePrepare = 0; // the frame's older hops hold audio from before the reset
    integrated.reset();
    range.reset();
    // The extremes start at -120 and +120, so the first measured value replaces them.
    maxTruePeak = maxMomentary = lastIntegrated = maxIntegrated = -120.0f;
    minIntegrated = 120.0f;
    integrationTimeReached = targetWarning = targetWarningHold = false;
    msSinceWarning = 0.0;

    // The restart count survives so readers can tell that a new measurement began.
    this->blockRecord.setToFloorKeepingRestarts();
    this->heldRecord.setToFloorKeepingRestarts();
    this->publishBuffer.restartReaders (this->clock->now());
}

template <int NumChannels>
void MEngine_LUFS<NumChannels>::applyTruePeakReset() noexcept
{
    // Only the true-peak values clear; loudness and statistics go on.
    maxTruePeak = -120.0f;
    for (auto* r : { &this->blockRecord, &this->heldRecord })
    {
        r->truePeak = -120.0;
        r->maxTruePeak = -120.0f;
    }
    this->publishBuffer.restartReaders (this->clock->now());
}

template <int NumChannels>
void MEngine_LUFS<NumChannels>::applyMomentaryReset() noexcept
{
    // The momentary window restarts from empty while short-term, integrated and range go on.
    for (auto& w : momentary)
        w.fill (0.0);
    momentaryFill = 0;
    maxMomentary = -120.0f;
    for (auto* r : { &this->blockRecord, &this->heldRecord })
    {
        r->momentary = -120.0f;
        r->maxMomentary = -120.0f;
    }
    this->publishBuffer.restartReaders (this->clock->now());
}

// Explicit instantiation for two channels.
template class MEngine_LUFS<2>;
} // namespace juce::qv::dsp_meter
