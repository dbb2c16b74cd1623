/*
 * Walks a HID report descriptor item by item and sums, for each report identifier, the bits its
 * Input and Output main items declare. Global items set the size and count of each field, and push
 * and pop save and restore them on a fixed stack. Any malformed item or oversized sum returns a
 * default, invalid result. At the end, the largest sum of each kind becomes a byte size.
 */
#include "HidReportDescriptor.h"

#include <algorithm>
#include <array>

namespace juce::qv::platform
{
namespace
{
    enum ItemType
    {
        mainItem = 0,
        globalItem = 1
    };

    enum ItemTag
    {
        inputTag = 0x8,
        outputTag = 0x9,
        reportSizeTag = 0x7,
        reportIdTag = 0x8,
        reportCountTag = 0x9,
        pushTag = 0xa,
        popTag = 0xb
    };

    // A long item is laid out as the prefix, a data-size byte, a tag byte and then its data; it is
    // skipped whole.
    constexpr std::uint8_t longItemPrefix = 0xfe;
    constexpr int maxStackDepth = 16;
    // Report identifiers are one byte, so 256 slots index the sums directly. Slot 0 collects items
    // declared before any Report ID item.
    constexpr int numReportIds = 256;

    struct Globals
    {
        std::uint32_t reportSizeBits = 0;
        std::uint32_t reportCount = 0;
        std::uint32_t reportId = 0;
    };

    // Rounds the bits up to whole bytes and adds the identifier byte: 520 bits numbered gives 65 +
    // 1 = 66.
    int bytesOf (std::uint64_t bits, bool numbered) noexcept
    {
        return (int) ((bits + 7) / 8) + (numbered ? 1 : 0);
    }
} // namespace

HidReportDescriptor HidReportDescriptor::parse (const std::uint8_t* bytes, std::size_t length) noexcept
{
    HidReportDescriptor result;

    if (bytes == nullptr)
        return result;

    // bits[0] input, bits[1] output, per report identifier
    std::array<std::array<std::uint64_t, numReportIds>, 2> bits {};
    std::array<bool, 2> declared {};
    std::array<Globals, maxStackDepth> stack {};
    int depth = 0;
    Globals globals;
    constexpr std::uint64_t maxBits = maxReportBytes * 8;

    for (std::size_t pos = 0; pos < length;)
    {
        const std::uint8_t prefix = bytes[pos];

        if (prefix == longItemPrefix)
        {
            if (length - pos < 3)
                return {};

            const std::size_t dataSize = bytes[pos + 1];
            if (length - pos - 3 < dataSize)
                return {};

            pos += 3 + dataSize;
            continue;
        }

        std::size_t dataSize = prefix & 0x3u;
        if (dataSize == 3)
            dataSize = 4;

        // pos < length holds here, so this subtraction cannot wrap. An item whose data runs past
        // the end makes the whole descriptor invalid.
        if (length - pos - 1 < dataSize)
            return {};

        // Item data is little-endian, so bytes 0x10 0x02 give 0x0210.
        std::uint32_t value = 0;
        for (std::size_t b = 0; b < dataSize; ++b)
            value |= (std::uint32_t) bytes[pos + 1 + b] << (8 * b);

        pos += 1 + dataSize;

        // The prefix packs the size in bits 0–1, the type in bits 2–3 and the tag in bits 4–7. For
        // example, 0x75 is a global item with tag 7 (report size) and one data byte. Input and
        // Report ID share tag 0x8, so the type decides which is meant.
        const int type = (prefix >> 2) & 0x3;
        const int tag = prefix >> 4;

        if (type == mainItem && (tag == inputTag || tag == outputTag))
        {
            const int kind = tag == inputTag ? 0 : 1;
            auto& sum = bits[(size_t) kind][globals.reportId];
            sum += (std::uint64_t) globals.reportSizeBits * globals.reportCount;

            // Each sum stays at or below maxBits before the next addition. A 32-by-32-bit product
            // plus that cap fits in 64 bits, so the sum cannot overflow.
            if (sum > maxBits)
                return {};

            declared[(size_t) kind] = true;
        }
        else if (type == globalItem)
        {
            switch (tag)
            {
                case reportSizeTag:
                    globals.reportSizeBits = value;
                    break;
                case reportCountTag:
                    globals.reportCount = value;
                    break;
                case reportIdTag:
                    // Identifier 0 is reserved for unnumbered reports, and values of 256 or more
                    // would index past the sums.
                    if (value == 0 || value >= (std::uint32_t) numReportIds)
                        return {};
                    globals.reportId = value;
                    result.numberedReports = true;
                    break;
                case pushTag:
                    if (depth == maxStackDepth)
                        return {};
                    stack[(size_t) depth++] = globals;
                    break;
                case popTag:
                    if (depth == 0)
                        return {};
                    globals = stack[(size_t) --depth];
                    break;
                default:
                    break;
            }
        }
    }

    // A descriptor with neither Input nor Output items declares no report, so it is invalid even
    // when well formed.
    if (! declared[0] && ! declared[1])
        return {};

    const auto largest = [&] (int kind)
    {
        const auto& sums = bits[(size_t) kind];
        // The size is the largest over all identifiers, so a device with reports 1 and 2 reports
        // the bigger of the two. The identifier byte is added when any Report ID item was seen.
        return bytesOf (*std::max_element (sums.begin(), sums.end()), result.numberedReports);
    };

    result.maxInputReportSize = declared[0] ? largest (0) : 0;
    result.maxOutputReportSize = declared[1] ? largest (1) : 0;
    result.valid = true;
    return result;
}
} // namespace juce::qv::platform
