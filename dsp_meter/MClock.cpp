/*
 * Provides the shared system clock, which reads the platform monotonic clock.
 */
#include "MClock.h"

#include "platform/MonotonicClock.h"

namespace juce::qv::dsp_meter
{
namespace
{
    class SystemClock final : public MClock
    {
    public:
        double now() const noexcept override { return platform::MonotonicClock::nowSeconds(); }
    };
} // namespace

const MClock& MClock::system() noexcept
{
    // A function-local static, built only once, even when the first calls are concurrent.
    static const SystemClock clock;
    return clock;
}
} // namespace juce::qv::dsp_meter
