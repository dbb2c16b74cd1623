#pragma once

// The vendor-specific VST2 call of the hub's test build: index = opcode, value = request.
namespace qvprobe
{
constexpr int opcode = ('Q' << 24) | ('v' << 16) | ('P' << 8) | 'r';

enum Request
{
    showLevelsAndLoudness = 1,
    readLeftMask = 2,
    readCaptureFreeSpace = 3,
    readOwnMeters = 4
};

struct Readings
{
    float peakLeftDb = -1000.0f, peakRightDb = -1000.0f;
    float momentaryLufs = -1000.0f, shortTermLufs = -1000.0f;
};
} // namespace qvprobe
