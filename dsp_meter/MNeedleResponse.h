#pragma once

#include "MData_Dorr.h"
#include "MData_VU_dbfs.h"
#include "MResponse.h"

#include <cstdint>

namespace juce::qv::dsp_meter
{
/** Needle ballistics shared by the needle meters and the LED-bar meter: instant rise, a fall
    toward the rest level that starts with a 2.5 s time constant and speeds up, a 0.75 s peak
    hold, and text maxima that stay 1.25 s (peak) and 0.75 s (RMS) before they fall toward
    -180 (never, with keepMax).

    The fall works in steps of one sixtieth of a second: each step takes 1 / divisor of the
    distance to the target, so a divisor d is a time constant of d / 60 s. Every step while
    d >= 11 the divisor shrinks to 10/11 of itself: 150 (2.5 s) at the start of a fall,
    about 10.4 (0.17 s) after 28 steps (0.47 s). A fall whose step would be at most 0.001 dB
    lands on the target. Passes of any length dt count as 60 dt steps.

    Plain state: update and decay run on the one thread that owns the held record;
    interpolate touches only its arguments. The derived family gives the reference table.
*/
template <int NumChannels, typename Record, int RecordChannels>
class MNeedleResponse : public MResponse<NumChannels, Record>
{
public:
    static constexpr float stepsPerSecond = 60.0f;
    static constexpr float initialFallTimeConstantSeconds = 2.5f;
    /** The divisor a rise restarts the fall with: 2.5 s x 60 steps/s. */
    static constexpr float initialRate = initialFallTimeConstantSeconds * stepsPerSecond;
    static constexpr float rateShrinkPerStep = 0.9090909f; // 10/11
    /** The divisor shrinks only while it is at least this: the fastest fall has d / 60 s
        = 11/60 s down to 10.4/60 s. */
    static constexpr float shrinkingRateFloor = 11.0f;
    static constexpr float landingStepDb = 0.001f;

    static constexpr float peakHoldSeconds = 0.75f;
    static constexpr float peakMaxHoldSeconds = 1.25f;
    static constexpr float rmsMaxHoldSeconds = 0.75f;
    /** Hold timers after a reset: past every hold, so nothing is pending. */
    static constexpr float releasedPeakTimersSeconds = 3.0f;
    static constexpr float releasedRmsMaxTimerSeconds = 1.0f;

    static constexpr float maxFloor = -180.0f; // dBFS the text values fall toward
    static constexpr float restMax = -181.0f; // dBFS of a text value after a reset

    float peakRate[(size_t) RecordChannels];
    float holdRate[(size_t) RecordChannels];
    float holdTimer[(size_t) RecordChannels];
    float peakMaxRate[(size_t) RecordChannels];
    float peakMaxTimer[(size_t) RecordChannels];
    float rmsRate[(size_t) RecordChannels];
    float rmsMaxRate[(size_t) RecordChannels];
    float rmsMaxTimer[(size_t) RecordChannels];
    float reference;
    float restLevel;
    float shift = 0.0f;
    std::uint8_t keepMax = 0;
    int style = 0;

    explicit MNeedleResponse (float initialReference) noexcept;

    /** Reference level in dBFS of a style (or type) of this family. */
    virtual float referenceLevelFor (int styleOrType) const noexcept = 0;

    /** Takes a new style: reference from the table, rest level = reference - shift. */
    void applyStyle (int newStyle) noexcept;
    void applyShift (float newShift) noexcept;

    /** The level a reset writes: the style's reference less the shift. */
    float resetLevel() const noexcept { return referenceLevelFor (style) - shift; }

    /** After a reset no hold is pending. */
    void clearHolds() noexcept;

    void update (const Record& block, Record& held) override;
    void decay (Record& held, double elapsedSeconds) override;

protected:
    void blend (Record& previous, const Record& current, Record& out, float factor) override;
};

extern template class MResponse<2, MData_VU_dbfs<2>>;
extern template class MResponse<2, MData_Dorr<2>>;
extern template class MNeedleResponse<2, MData_VU_dbfs<2>, 2>;
extern template class MNeedleResponse<2, MData_Dorr<2>, 2>;
} // namespace juce::qv::dsp_meter
