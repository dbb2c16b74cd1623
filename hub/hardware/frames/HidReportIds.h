#pragma once

#include <cstdint>

/** The report identifiers of the unit's protocol: byte 0 of every 64-byte report. The frame
    groups send the data reports; the link answers the status poll and carries the three-part
    message. A screen's pair of reports is left (screen 0) then right; a run of reports is counted
    from its first. 194 does not occur.

    Identifiers are the unit's: they never change. */
namespace HidReportId
{
/** The unit's status poll, and the host's settings reply to it. */
constexpr std::uint8_t status = 192;
/** The three parts of a message, in order. */
constexpr std::uint8_t firstMessagePart = 112;

constexpr int clockData = 193;
constexpr int kmtrConfig = 195;
constexpr int kmtrData = 196;
/** The configuration of four level meters: 197 to 200, one per variant. */
constexpr int firstLevelsConfig = 197;
/** The channels of a screen: 201 left, 202 right. */
constexpr int firstLevelsData = 201;
/** The loudness readings of a screen: 203 left, 204 right. */
constexpr int firstLufsData = 203;
constexpr int rtaConfig = 205;
/** Half a screen's analyser bands each: 206 to 209, one per variant. */
constexpr int firstRtaBands = 206;
/** The correlation of a screen: 210 left, 211 right. */
constexpr int firstCorr = 210;
/** The needle configuration of a screen: 212 left, 213 right. */
constexpr int firstVuConfig = 212;
constexpr int vuData = 214;
constexpr int dorroughConfig = 215;
constexpr int dorroughData = 216;
} // namespace HidReportId
