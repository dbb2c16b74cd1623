/*
 * Lets each block refresh the group's packed frame in the order the blocks were added, then lays
 * the frame into a fixed 64-byte report behind its identifier byte.
 */
#include "HidNaPrm.h"

#include <cstring>

bool HidNaPrm::updateHidFrameIfChanged()
{
    bool anyWritten = false;
    for (auto& block : blocks)
        anyWritten = block->writeChangedFields() || anyWritten;

    return anyWritten;
}

void HidNaPrm::updateHidFrameAll()
{
    for (auto& block : blocks)
        block->writeAllFields();
}

void HidNaPrm::writeReport (std::array<uint8_t, reportSize>& report) const noexcept
{
    report.fill (0);
    report[0] = (uint8_t) reportId;
    // A frame longer than 63 bytes is cut to its first 63, and a negative size copies nothing.
    const auto size = juce::jlimit (0, reportSize - 1, getHidFrameSize());
    std::memcpy (report.data() + 1, getHidFrame(), (size_t) size);
}
