#pragma once

// What the unit reads out of the analyser, correlation and LED-bar data reports, and what those
// reports must carry for a steady sine. The expected codes come from the frames' value laws
// (scale, band and LED breakpoints), worked out here from the signal, not from the bridges.

#include "BridgeTestSupport.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

namespace qvtest
{
/** The data reports a unit last received, by report identifier. */
using LatestReports = std::map<int, Bytes>;

/** Lists what differs from the expected values; empty when everything matches. */
class Mismatches
{
public:
    template <typename T>
    void check (bool ok, const std::string& what, const T& actual)
    {
        if (! ok)
            text << what << " is " << actual << "; ";
    }

    std::string str() const { return text.str(); }

private:
    std::ostringstream text;
};

/** The 24 bits at byte offset `at` of a report, least significant byte first. */
inline int word24 (const Bytes& report, size_t at)
{
    return report[at] | (report[at + 1] << 8) | (report[at + 2] << 16);
}

//==============================================================================
/** The analyser screen: 30 bands in 9-bit codes, 0 at 0 dB to 399 at -60 dB, in two reports of
    15 bands (206 and 207 for the left screen, 208 and 209 for the right). */
namespace analyser
{
    constexpr int bandsPerReport = 15;

    inline int reportOf (int screen, int band) { return 206 + 2 * screen + band / bandsPerReport; }

    /** The band holding a frequency: 30 bands spaced logarithmically from 30 Hz to 25 kHz. */
    inline int bandOf (double hz)
    {
        return (int) std::lround (30.0 * std::log (hz / 30.0) / std::log (25000.0 / 30.0));
    }

    /** The code of a level: -60 dB over 399 steps. */
    inline int codeOf (double db) { return (int) std::lround (std::clamp (db * 399.0 / -60.0, 0.0, 399.0)); }

    /** A steady sine of `peakDb` at `hz` on a screen: its band within the window's scalloping
        below the sine's peak, with the warning raised (above -12 dB); the bands two and more
        away at the floor with nothing held; no clip anywhere. The band just below the sine's
        is left out: a bin of it lies within the window's main lobe. */
    inline std::string mismatches (const LatestReports& latest, int screen, double hz, double peakDb)
    {
        constexpr double scallopingDb = 0.85;
        const int sineBand = bandOf (hz);
        Mismatches m;
        for (int band = 0; band < 30; ++band)
        {
            const auto found = latest.find (reportOf (screen, band));
            if (found == latest.end())
            {
                m.check (false, "report of band " + std::to_string (band), "missing");
                continue;
            }
            if (band == sineBand - 1)
                continue;

            const int w = word24 (found->second, (size_t) (1 + 3 * (band % bandsPerReport)));
            const int level = w & 0x1ff, peak = (w >> 9) & 0x1ff, clip = (w >> 18) & 1,
                      warning = (w >> 19) & 1;
            const auto name = "band " + std::to_string (band);
            if (band == sineBand)
            {
                const int loudest = codeOf (peakDb), quietest = codeOf (peakDb - scallopingDb);
                m.check (level >= loudest && level <= quietest, name + " level", level);
                m.check (peak >= loudest && peak <= level, name + " peak", peak);
                m.check (warning == 1, name + " warning", warning);
            }
            else
            {
                m.check (level == 399, name + " level", level);
                m.check (peak == 399, name + " peak", peak);
                m.check (warning == 0, name + " warning", warning);
            }
            m.check (clip == 0, name + " clip", clip);
        }
        return m.str();
    }
} // namespace analyser

//==============================================================================
/** The correlation screen: report 210 (left screen) or 211 (right), eight 40-bit records of four
    9-bit band codes (0 for +1, 150 for 0, 299 for -1) and the phase in bits 0-9 of the flags. */
namespace correlation
{
    inline int bandCountOf (ScreenType type)
    {
        return type == ScreenType::correlation30 ? 30 : type == ScreenType::correlation10 ? 10 : 3;
    }

    inline int field (const Bytes& report, int record, int f)
    {
        long long v = 0;
        for (int b = 4; b >= 0; --b)
            v = (v << 8) | report[(size_t) (1 + 5 * record + b)];
        return (int) ((v >> (10 * f)) & 0x1ff);
    }

    inline int phaseCode (const Bytes& report) { return (report[47] | (report[48] << 8)) & 0x3ff; }

    /** Identical channels (polarity +1) correlate +1 in every band, one the negation of the
        other (-1) correlate -1; the phase goes to the end of its 0-699 scale. The fields after
        the last band keep their start values 100, 50, 200. */
    inline std::string mismatches (const LatestReports& latest, int screen, ScreenType type, int polarity)
    {
        const auto found = latest.find (210 + screen);
        if (found == latest.end())
            return "no correlation report";

        const auto& report = found->second;
        const int bands = bandCountOf (type);
        constexpr int startFields[] = { 150, 100, 50, 200 };
        Mismatches m;
        for (int i = 0; i < (bands + 3) / 4 * 4; ++i)
        {
            const int code = field (report, i / 4, i % 4);
            const int expected = i >= bands ? startFields[i % 4] : (polarity > 0 ? 0 : 299);
            m.check (code == expected, "field " + std::to_string (i), code);
        }
        const int phase = phaseCode (report);
        m.check (phase == (polarity > 0 ? 699 : 0), "phase", phase);
        return m.str();
    }
} // namespace correlation

//==============================================================================
/** The LED-bar screen: report 216, ten bytes per screen, four 20-bit masks (lower A, higher A,
    lower B, higher B) lighting their n most significant bits. */
namespace ledBar
{
    inline int mask (const Bytes& report, int screen, int segment)
    {
        const size_t bit = (size_t) (80 * screen + 20 * segment);
        long long v = 0;
        for (int b = 3; b >= 0; --b)
            v = (v << 8) | report[1 + bit / 8 + (size_t) b];
        return (int) ((v >> (bit % 8)) & 0xfffff);
    }

    /** The mask of n lit LEDs. */
    inline int lit (int n) { return (0xfffff << (20 - n)) & 0xfffff; }

    /** Type 3's segments: -39 to -20 dB (lower) and -20 to 0 dB (higher, one LED per dB). With
        -6.02 dBFS on bar A and -12.04 dBFS on bar B the lower segments are full and the higher
        ones light round(13.98) = 14 and round(7.96) = 8 LEDs. */
    inline std::string mismatchesForType3 (const LatestReports& latest, int screen)
    {
        const auto found = latest.find (216);
        if (found == latest.end())
            return "no LED-bar report";

        const int expected[] = { lit (20), lit (14), lit (20), lit (8) };
        Mismatches m;
        for (int segment = 0; segment < 4; ++segment)
        {
            const int actual = mask (found->second, screen, segment);
            std::ostringstream hex;
            hex << std::hex << actual;
            m.check (actual == expected[segment], "segment " + std::to_string (segment), hex.str());
        }
        return m.str();
    }
} // namespace ledBar
} // namespace qvtest
