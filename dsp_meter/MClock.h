#pragma once

#include <atomic>

namespace juce::qv::dsp_meter
{
/** Time source of the engine: seconds as a double on the monotonic clock.

    Engines, pipelines and workers take their time from an MClock so that tests can drive
    ballistics, blending and the worker's cadence deterministically. now() is called on the
    audio thread (wake-up stamps), the worker and reader threads: implementations must be
    lock-free and noexcept.
*/
class MClock
{
public:
    virtual ~MClock() = default;
    virtual double now() const noexcept = 0;

    /** The process-wide monotonic clock (platform MonotonicClock). */
    static const MClock& system() noexcept;
};

/** A clock that moves only when told to; any thread may read or set it. */
class MManualClock final : public MClock
{
public:
    explicit MManualClock (double startSeconds = 1000.0) noexcept : seconds (startSeconds) {}

    double now() const noexcept override { return seconds.load (std::memory_order_acquire); }
    void set (double newSeconds) noexcept { seconds.store (newSeconds, std::memory_order_release); }
    void advance (double deltaSeconds) noexcept { set (now() + deltaSeconds); }

private:
    std::atomic<double> seconds;
};
} // namespace juce::qv::dsp_meter
