/*
 * Shared helpers for the frame tests. They build a manager from the hub's default values with a
 * fixed clock time, set values by index, format frame bytes as upper-case hex, and build every
 * frame group in bridge order. Each group reads the manager passed to its constructor, so the
 * manager must outlive the groups. Tests set values through set and then call a group's pass to
 * see the frame change.
 */
#pragma once

#include "framework/core/QvParamsManager.h"
#include "hub/hardware/frames/HidNaPrm.h"
#include "hub/hardware/frames/HidNaPrms_ClockData.h"
#include "hub/hardware/frames/HidNaPrms_Corr.h"
#include "hub/hardware/frames/HidNaPrms_Dorrough.h"
#include "hub/hardware/frames/HidNaPrms_Kmtr.h"
#include "hub/hardware/frames/HidNaPrms_Levels.h"
#include "hub/hardware/frames/HidNaPrms_LufsData.h"
#include "hub/hardware/frames/HidNaPrms_Rta.h"
#include "hub/hardware/frames/HidNaPrms_VuCfg.h"
#include "hub/hardware/frames/HidNaPrms_VuData.h"
#include "hub/processor/Drak_ParamsManager.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace framestest
{
/** The local time the clock defaults read in these tests: 23:59, time of day 0x173B. */
inline juce::Time fixedClockTime() { return juce::Time (2024, 0, 15, 23, 59, 0, 0, true); }

/** A plain parameter manager that shows its listener lists. */
class TableManager : public juce::QvParamsManager
{
public:
    // Reads nonAutomatableParameters[index] without a range check, so callers pass an index below
    // getNumNonAutomatableParameters.
    int listenerCount (int index) const
    {
        return nonAutomatableParameters[index]->listeners.getListeners().size();
    }
};

/** A manager holding the hub's default table (no settings file involved). */
inline std::unique_ptr<TableManager> makeDefaultTable()
{
    // Parameters are added in id order, so each table index equals its id in Drak_ParamsManager.
    // Clock defaults read fixedClockTime, so the expected clock bytes do not depend on when the
    // tests run.
    auto manager = std::make_unique<TableManager>();
    for (int id = 0; id < Drak_ParamsManager::numParameters; ++id)
        manager->addNonAutomatableParameter (Drak_ParamsManager::getDefaultValue (id, fixedClockTime()));
    return manager;
}

inline void set (juce::QvParamsManager& manager, int index, const juce::var& value)
{
    // Every framestest test changes values through this wrapper, and the first argument is always
    // nullptr here.
    manager.setNonAutomatableValue (nullptr, index, value);
}

/** Upper-case hex bytes separated by spaces: "17 3B 00". */
inline std::string hex (const void* data, int size)
{
    // For the bytes 0x17, 0x3B, 0x00 this gives "17 3B 00". A size of 0 gives an empty string.
    std::string out;
    const auto* bytes = static_cast<const uint8_t*> (data);
    for (int i = 0; i < size; ++i)
    {
        if (i > 0)
            out += ' ';
        char text[3];
        // A uint8_t is at most 0xFF, so %02X prints exactly two digits, and the three-char buffer
        // holds them and the terminator.
        std::snprintf (text, sizeof (text), "%02X", bytes[i]);
        out += text;
    }
    return out;
}

inline std::string frameHex (const HidNaPrm& group, int offset = 0, int count = -1)
{
    // A negative count means up to the frame's end. With offset 10 and a 20-byte frame, count
    // becomes 10.
    if (count < 0)
        count = group.getHidFrameSize() - offset;
    return hex (static_cast<const uint8_t*> (group.getHidFrame()) + offset, count);
}

inline std::vector<uint8_t> frameBytes (const HidNaPrm& group)
{
    const auto* bytes = static_cast<const uint8_t*> (group.getHidFrame());
    // Copies the bytes, so the vector keeps the frame as it was even after later passes.
    return { bytes, bytes + group.getHidFrameSize() };
}

/** Repeats a hex text n times, space-separated. */
inline std::string repeatHex (const std::string& pattern, int n)
{
    std::string out;
    // repeatHex ("00", 3) gives "00 00 00", and n of 0 gives an empty string.
    for (int i = 0; i < n; ++i)
        out += (i > 0 ? " " : "") + pattern;
    return out;
}

/** A binary value of the given bytes. */
inline juce::var bytesVar (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto v : values)
    {
        // Each value keeps only its low byte, so 0x1FF becomes 0xFF.
        const auto b = (uint8_t) v;
        block.append (&b, 1);
    }
    return block;
}

// A group with the class name used in traces. The group is owned here, so destroying the entry
// destroys the group.
struct NamedGroup
{
    std::string name;
    std::unique_ptr<HidNaPrm> group;
    std::vector<int> rowLengths; // how a dump splits the frame into lines, repeated to its end
};

/** Every frame group, in the order the hardware bridge builds them. */
inline std::vector<NamedGroup> makeAllGroups (juce::QvParamsManager& manager)
{
    // The order matters because HidFrameGroupTests pairs these entries by position with its
    // expected frames. There are 23 groups in all.
    std::vector<NamedGroup> groups;
    const auto add = [&groups] (std::string name, std::unique_ptr<HidNaPrm> group, std::vector<int> rows) {
        groups.push_back ({ std::move (name), std::move (group), std::move (rows) });
    };

    add ("HidNaPrms_ClockData", std::make_unique<HidNaPrms_ClockData> (manager), { 12 });
    add ("HidNaPrms_KmtrCfg", std::make_unique<HidNaPrms_KmtrCfg> (manager), { 2 });
    add ("HidNaPrms_KmtrData", std::make_unique<HidNaPrms_KmtrData> (manager), { 7 });
    // Each variant and screen gets its own group object, all reading the same manager.
    for (int variant = 0; variant < 4; ++variant)
        add ("HidNaPrms_LevelsCfg", std::make_unique<HidNaPrms_LevelsCfg> (manager, variant), { 14 });
    for (int screen = 0; screen < 2; ++screen)
        add ("HidNaPrms_LevelsData", std::make_unique<HidNaPrms_LevelsData> (manager, screen), { 12 });
    for (int screen = 0; screen < 2; ++screen)
        add ("HidNaPrms_LufsData", std::make_unique<HidNaPrms_LufsData> (manager, screen), { 22, 16, 16, 7 });
    add ("HidNaPrms_RtaCfg", std::make_unique<HidNaPrms_RtaCfg> (manager), { 16 });
    for (int variant = 0; variant < 4; ++variant)
        add ("HidNaPrms_RtaData", std::make_unique<HidNaPrms_RtaData> (manager, variant), { 15 });
    for (int screen = 0; screen < 2; ++screen)
        add ("HidNaPrms_Corr",
             std::make_unique<HidNaPrms_Corr> (manager, screen),
             { 5, 5, 5, 5, 5, 5, 5, 5, 8 });
    for (int screen = 0; screen < 2; ++screen)
        add ("HidNaPrms_VuCfg", std::make_unique<HidNaPrms_VuCfg> (manager, screen), { 12, 12, 12, 12, 1 });
    add ("HidNaPrms_VuData", std::make_unique<HidNaPrms_VuData> (manager), { 12 });
    // 30 + 30 + 1 gives the 61 bytes of this frame: two 30-byte halves and a final byte.
    add ("HidNaPrms_DorroughCfg", std::make_unique<HidNaPrms_DorroughCfg> (manager), { 30, 30, 1 });
    add ("HidNaPrms_DorroughData", std::make_unique<HidNaPrms_DorroughData> (manager), { 10 });
    return groups;
}
} // namespace framestest
