#pragma once

#include <cstddef>
#include <cstdint>

namespace juce::qv::platform
{
/** Report sizes read from a HID report descriptor: what the device declares as its largest
    input and output report, in bytes, the identifier byte of numbered reports included.

    The descriptor comes from the device, so parse() walks it with every read bounds-checked:
    a truncated item, a report identifier out of range or a stack misuse make it invalid, sizes
    are summed in 64 bits and capped, and the global item stack has a fixed depth. Nothing here
    allocates.
*/
struct HidReportDescriptor
{
    /** A report declared larger than this (in bytes, identifier byte aside) makes the
        descriptor invalid. */
    static constexpr std::uint64_t maxReportBytes = 4096;

    bool valid = false;
    bool numberedReports = false;
    int maxInputReportSize = 0;
    int maxOutputReportSize = 0;

    /** Valid when the descriptor is well formed and declares at least one input or output
        report. */
    static HidReportDescriptor parse (const std::uint8_t* bytes, std::size_t length) noexcept;
};
} // namespace juce::qv::platform
