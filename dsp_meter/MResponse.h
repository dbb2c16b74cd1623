#pragma once

namespace juce::qv::dsp_meter
{
/** Blend factor of a registered reader: how far it moves from its previous snapshot towards
    the newest one when it looks at the time now - latency. */
inline float blendFactor (double previousTime, double currentTime, double now, double latencySeconds) noexcept
{
    const double t = now - latencySeconds;

    if (previousTime >= t)
        return 0.0f;
    if (t >= currentTime)
        return 1.0f;
    if (currentTime - previousTime > 1.0e-12)
        return (float) ((t - previousTime) / (currentTime - previousTime));
    return 1.0f;
}

inline float blendValue (float previous, float current, float factor) noexcept
{
    return previous + (current - previous) * factor;
}

/** Blends the per-channel arrays named by members (pointers to array members of the record)
    of two snapshots into out, for channels [0, numChannels). */
template <typename Record, typename... Members>
void blendChannels (const Record& previous,
                    const Record& current,
                    Record& out,
                    float factor,
                    int numChannels,
                    Members... members) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        (((out.*members)[c] = blendValue ((previous.*members)[c], (current.*members)[c], factor)), ...);
}

/** Response stage of a meter family: merges block records into the held record (update), lets
    held values fall (decay) and blends two snapshots for a reader (interpolate).

    update and decay run on the thread that owns the held record (the worker, or the hub's
    node reader); interpolate runs on a reading thread and must only touch its arguments. The
    base passes records through unchanged.

    interpolate is the same for every family: the blend factor at now - latency, the family's
    blend of the fields it blends, then the reader's snapshot becomes what it was handed and
    its time the newest record's. Families override blend (and the latency), not interpolate.
*/
template <int NumChannels, typename Record>
class MResponse
{
public:
    /** How far behind the newest result a registered reader looks, in seconds. */
    static constexpr double readLatencySeconds = 0.011;

    virtual ~MResponse() = default;

    virtual void update (const Record& block, Record& held);
    virtual void decay (Record& held, double elapsedSeconds);
    virtual void interpolate (Record& previous,
                              double& previousTime,
                              const Record& current,
                              const double& currentTime,
                              Record& out,
                              double now);

protected:
    virtual double getReadLatencySeconds() const noexcept { return readLatencySeconds; }

    /** Fills out from the reader's previous snapshot and the newest record, factor 0 being the
        snapshot and 1 the newest record. The base hands out the newest record unblended. */
    virtual void blend (Record& previous, const Record& current, Record& out, float factor);
};
} // namespace juce::qv::dsp_meter
