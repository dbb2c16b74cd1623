/*
 * Correlation ballistics work in three steps. update steers the held main phase and the first
 * bands towards the block with a fast or slow coefficient and marks the record fresh. decay scales
 * every held value down by the number of decays since that update. blend keeps a reader's snapshot
 * in step with the current band count before interpolating.
 */
#include "MResponse_Correl_WMB.h"

#include <algorithm>
#include <cmath>

namespace juce::qv::dsp_meter
{
namespace
{
    void follow (float block, float& held) noexcept
    {
        using Response = MResponse_Correl_WMB<2>;
        // A sign flip or a larger magnitude takes the fast coefficient, and anything else takes
        // the slow one. For example, block 0.2 and held 0.4 take 0.15351832, which moves held to
        // about 0.369.
        const float c = (block * held < 0.0f || std::abs (block) > std::abs (held))
                            ? Response::fastCoefficient
                            : Response::slowCoefficient;
        held += (block - held) * c;
    }
} // namespace

template <int NumChannels>
void MResponse_Correl_WMB<NumChannels>::update (const MData_Correl_WMB& block, MData_Correl_WMB& held)
{
    follow (block.mainPhase, held.mainPhase);
    // Only the shortest of bandCount (a negative counts as 0) and the two records' sizes is
    // followed; further bands are left as they are.
    const std::size_t n =
        std::min ({ (std::size_t) std::max (0, bandCount), block.bands.size(), held.bands.size() });
    for (std::size_t i = 0; i < n; ++i)
        follow (block.bands[i], held.bands[i]);
    // Restarting at 1 makes the next decay scale by 1 - 1/1000 = 0.999.
    staleCount = 1;
}

template <int NumChannels>
void MResponse_Correl_WMB<NumChannels>::decay (MData_Correl_WMB& held, double)
{
    // Once staleCount reaches 1000, the factor is 0 and the counter stops, so values stay 0 until
    // the next update.
    const bool faded = staleCount >= fadePublishes;
    const float factor = faded ? 0.0f : 1.0f - (float) staleCount / (float) fadePublishes;
    held.mainPhase *= factor;
    for (auto& v : held.bands)
        v *= factor;
    if (! faded)
        ++staleCount;
}

template <int NumChannels>
void MResponse_Correl_WMB<NumChannels>::blend (MData_Correl_WMB& previous,
                                               const MData_Correl_WMB& current,
                                               MData_Correl_WMB& out,
                                               float factor)
{
    // The snapshot belongs to this reader: it follows the band count, new bands starting
    // where the current record is.
    const std::size_t known = previous.bands.size();
    // Growing keeps the known bands and fills new ones from the current record, so they start
    // without a jump; shrinking drops the extras.
    previous.bands.resize (current.bands.size());
    for (std::size_t i = known; i < previous.bands.size(); ++i)
        previous.bands[i] = current.bands[i];

    out.mainPhase = blendValue (previous.mainPhase, current.mainPhase, factor);
    // Only bands present in both out and current are written; any further bands in out keep what
    // they had.
    const std::size_t n = std::min (out.bands.size(), current.bands.size());
    for (std::size_t i = 0; i < n; ++i)
        out.bands[i] = blendValue (previous.bands[i], current.bands[i], factor);
}

template class MResponse_Correl_WMB<2>;
} // namespace juce::qv::dsp_meter
