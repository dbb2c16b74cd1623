#pragma once

#include "HidBridge_Meter.h"
#include "dsp_meter/MData_LUFS.h"
#include "framework/core/ThreadBarierNonAutomatableParameter.h"

#include <atomic>
#include <cstdint>

/** Feeds one screen's loudness frame: the newest loudness record goes into the screen's value
    parameters, field by field as they change, and the screen's two text lines show the transport
    state (line B) and the measuring time or the chosen limit (line A).

    The value parameters have one writer, the device thread. Everything that clears them (the
    three resets, the transport entering READY or PLAYING, a new integration time) arrives on the
    message thread and is handed over as a request that the next updateMeasurement carries out
    before it reads. A restart then holds every value until the engine publishes a record from
    after its reset (its restart count moves on).

    Relative values are shown against the screen's loudness target, so the unit reads the same LU
    as the window.

    Thread contract: construction, destruction and parameter changes on the message thread (the
    text lines and the transport's own parameters are written there); updateMeasurement on the
    device thread, where it allocates only the time text when the shown tenths change. The
    settings and requests that cross are single atomics. The device thread hands line A to the
    message thread through a barrier, which the message thread's own texts for line A pass
    through as well, so a time still on its way never replaces a newer text.
*/
class HidBridge_Lufs final : public HidBridge_MeterOf<juce::qv::dsp_meter::MData_LUFS>
{
public:
    using Record = juce::qv::dsp_meter::MData_LUFS;

    HidBridge_Lufs (Drak_PluginInstance& processor, int screen);
    ~HidBridge_Lufs() override;

    void updateMeasurement() override;

    /** The time text of a count of tenths of a second: "00:00:00.0" up to "t > 99 h". */
    static juce::String timeText (std::int64_t tenths);

    /** A limit or target as line A shows it: one digit after the point. */
    static juce::String propertyText (double value);

    static constexpr std::uint32_t defaultColour = 0x98cfc9;
    static constexpr std::uint32_t warningColour = 0xee1122;

private:
    enum Request : std::uint32_t
    {
        clearValues = 1u << 0, // back to the initial values
        restart = 1u << 1, // clear, then hold until the engine's restart count moves on
        zeroTime = 1u << 2, // the shown time starts again from 0
        clearTruePeak = 1u << 3,
        clearMomentary = 1u << 4
    };

    void parameterChanged (int index, const juce::var& value) override;

    void transportChanged (int state);
    void propertyChanged (int property);
    void integrationTimeChanged (int selector);
    void updateRelativeOffset();
    void resetAll();
    void restartTime();
    void request (std::uint32_t what) noexcept { requests.fetch_or (what); }
    void setText (int index, const juce::String& text);

    // Device thread.
    void carryOutRequests();
    void writeClearedValues();
    void writeFields();

    const int screen;
    const int slotId, playId, autoPlayId, integrationId, targetId, shortMinId, shortMaxId, truePeakLimitId,
        propertyId, relativeId, resetAllId, resetTruePeakId, resetMomentaryId, messageAId, messageBId;
    const int rangeId, truePeakId, momentaryId, shortTermId, integratedId, minIntegratedId, maxIntegratedId,
        overId, underId, momentaryPeakId, truePeakPeakId, warningColourId, integralWarningId, completeId;

    juce::ThreadBarierNonAutomatableParameter messageA;

    // Message thread.
    bool listening = false;
    int transport = 0;
    int integrationMs = 5000;
    bool relative = false;

    // Written on the message thread, read on the device thread.
    std::atomic<std::uint32_t> requests { 0 };
    std::atomic<int> property { 0 };
    std::atomic<float> relativeOffset { 0.0f };

    // Device thread (the shown tenths are also read by the message thread for line A, and set to
    // 0 when it restarts the time).
    Record current;
    Record written;
    bool waiting = false;
    std::uint32_t restartSnapshot = 0;
    std::atomic<std::int64_t> shownTenths { -1 };
};
