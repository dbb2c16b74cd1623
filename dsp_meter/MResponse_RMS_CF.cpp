/*
 * RMS and crest-factor ballistics, with one count-down timer per value. update raises a value and
 * restarts its full one-second hold. decay either spends hold time or lets the value fall 12 dB
 * per second to its floor. blend interpolates both values.
 */
#include "MResponse_RMS_CF.h"

#include "MBallistics.h"

namespace juce::qv::dsp_meter
{
namespace
{
    // Counts the hold down while it lasts (it may end below 0), else lets the value fall.
    void holdOrFall (float& timer, float& value, double elapsedSeconds, double stepDb, float floorDb) noexcept
    {
        if (timer > 0.0f)
            timer -= (float) elapsedSeconds;
        else
            fallToFloor (value, stepDb, floorDb);
    }
} // namespace

template <int NumChannels>
void MResponse_RMS_CF<NumChannels>::update (const MData_RMS_CF& block, MData_RMS_CF& held)
{
    if (riseTo (held.rmsDb, block.rmsDb))
        rmsHoldTimer = holdSeconds;
    if (riseTo (held.crestDb, block.crestDb))
        crestHoldTimer = holdSeconds;
}

template <int NumChannels>
void MResponse_RMS_CF<NumChannels>::decay (MData_RMS_CF& held, double elapsedSeconds)
{
    const double step = fallDbPerSecond * elapsedSeconds;
    // The pass that runs the timer to 0 or below does not lower the value. With 0.01 s left and
    // 0.02 s elapsed, the timer ends at -0.01, and the 0.24 dB fall starts on the next pass.
    holdOrFall (rmsHoldTimer, held.rmsDb, elapsedSeconds, step, MData_RMS_CF::floorLevel);
    holdOrFall (crestHoldTimer, held.crestDb, elapsedSeconds, step, crestFloorDb);
}

template <int NumChannels>
void MResponse_RMS_CF<NumChannels>::blend (MData_RMS_CF& previous,
                                           const MData_RMS_CF& current,
                                           MData_RMS_CF& out,
                                           float factor)
{
    out.rmsDb = blendValue (previous.rmsDb, current.rmsDb, factor);
    out.crestDb = blendValue (previous.crestDb, current.crestDb, factor);
}

template class MResponse_RMS_CF<2>;
} // namespace juce::qv::dsp_meter
