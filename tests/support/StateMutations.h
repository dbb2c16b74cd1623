#pragma once

// Damaged copies of a valid state stream (JUCE's binary ValueTree format), as a host's session file
// or a preset may carry them: bit flips, truncations, added bytes, inflated sizes and counts, value
// markers of another type, NaN and infinity. Used by the state fuzz tests of the processor and of
// every plug-in format.

#include <juce_core/juce_core.h>

#include <limits>
#include <string>
#include <vector>

namespace qvtest
{
struct StateMutation
{
    juce::MemoryBlock bytes;
    std::string what;
    bool mustBeRefused = false; // no reading of the bytes can give a complete state
};

namespace detail
{
    /** Offsets of the size byte of each "VALUE" property's var. */
    inline std::vector<size_t> valueOffsets (const juce::MemoryBlock& state)
    {
        std::vector<size_t> offsets;
        const auto* data = static_cast<const char*> (state.getData());
        const char name[] = "VALUE";

        for (size_t i = 0; i + sizeof (name) + 2 < state.getSize(); ++i)
            if (std::memcmp (data + i, name, sizeof (name)) == 0)
                offsets.push_back (i + sizeof (name));

        return offsets;
    }

    /** Offsets of the payload of each double (written as size 9, marker 4). */
    inline std::vector<size_t> doubleOffsets (const juce::MemoryBlock& state)
    {
        std::vector<size_t> offsets;
        const auto* data = static_cast<const juce::uint8*> (state.getData());

        for (size_t i = 0; i + 11 <= state.getSize(); ++i)
            if (data[i] == 0x01 && data[i + 1] == 0x09 && data[i + 2] == 0x04)
                offsets.push_back (i + 3);

        return offsets;
    }

    inline size_t pick (juce::Random& random, size_t count) { return (size_t) random.nextInt ((int) count); }
} // namespace detail

/** One damaged copy of the valid state, of a kind chosen at random. */
inline StateMutation mutateState (const juce::MemoryBlock& valid, juce::Random& random)
{
    StateMutation m { valid, {}, false };
    auto* bytes = static_cast<juce::uint8*> (m.bytes.getData());
    const auto size = m.bytes.getSize();

    switch (random.nextInt (9))
    {
        case 0:
        {
            const auto flips = 1 + random.nextInt (4);
            for (int i = 0; i < flips; ++i)
                bytes[detail::pick (random, size)] ^= (juce::uint8) (1 << random.nextInt (8));
            m.what = "bit flips";
            break;
        }
        case 1:
            m.bytes.setSize (detail::pick (random, size));
            m.what = "truncated to " + std::to_string (m.bytes.getSize());
            m.mustBeRefused = true;
            break;
        case 2:
        {
            if (random.nextBool())
            {
                m.bytes.append (valid.getData(), valid.getSize());
                m.what = "two states back to back";
            }
            else
            {
                for (int i = 1 + random.nextInt (16); i > 0; --i)
                {
                    const auto b = (juce::uint8) random.nextInt (256);
                    m.bytes.append (&b, 1);
                }
                m.what = "bytes added after the state";
            }
            m.mustBeRefused = true;
            break;
        }
        case 3:
        {
            // a count or size that claims two gigabytes, wherever it lands
            const auto at = detail::pick (random, size - 5);
            const juce::uint8 huge[] = { 0x04, 0xff, 0xff, 0xff, 0x7f };
            std::memcpy (bytes + at, huge, sizeof (huge));
            m.what = "inflated count at " + std::to_string (at);
            break;
        }
        case 4:
        {
            const auto at = detail::pick (random, size);
            bytes[at] = (juce::uint8) (bytes[at] + 1 + random.nextInt (3));
            m.what = "count or byte raised at " + std::to_string (at);
            break;
        }
        case 5:
        {
            const auto offsets = detail::valueOffsets (valid);
            const auto at = offsets[detail::pick (random, offsets.size())];
            // the size is one byte for every value of a real state: the marker follows it
            const auto markerAt = at + 1 + (size_t) (bytes[at] & 0x7f);
            const auto marker = (juce::uint8) (1 + random.nextInt (12));
            m.mustBeRefused = marker > 9;
            bytes[markerAt] = marker;
            m.what = "value marker " + std::to_string (marker) + " at " + std::to_string (markerAt);
            break;
        }
        case 6:
        {
            const auto offsets = detail::valueOffsets (valid);
            const auto at = offsets[detail::pick (random, offsets.size())];
            const juce::uint8 huge[] = { 0x04, 0x00, 0x00, 0x00, 0x40 };
            m.bytes.removeSection (at, 1 + (size_t) (bytes[at] & 0x7f));
            m.bytes.insert (huge, sizeof (huge), at);
            m.what = "value size of a gigabyte at " + std::to_string (at);
            m.mustBeRefused = true;
            break;
        }
        case 7:
        {
            const auto offsets = detail::doubleOffsets (valid);
            const double specials[] = { std::numeric_limits<double>::quiet_NaN(),
                                        std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity(),
                                        1.0e300,
                                        -1.0e300 };
            const auto which = detail::pick (random, 5);
            const auto value = juce::ByteOrder::swapIfBigEndian (specials[which]);
            std::memcpy (bytes + offsets[detail::pick (random, offsets.size())], &value, sizeof (value));
            m.what = "double replaced by special value " + std::to_string (which);
            break;
        }
        default:
        {
            const auto at = detail::pick (random, size);
            const juce::uint8 zero = 0;
            m.bytes.insert (&zero, 1, at);
            m.what = "zero byte inserted at " + std::to_string (at);
            break;
        }
    }

    return m;
}
} // namespace qvtest
