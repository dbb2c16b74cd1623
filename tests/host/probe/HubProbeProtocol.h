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
    readOwnMeters = 4,
    bindNodeMeter = 5, // ptr: NodeBinding; the left screen shows the meter type, fed by the node
    readNodeMeter = 6 // ptr: NodeReading
};

/** A node-fed meter on the left screen: its meter type, the node and the slot it was found in. */
struct NodeBinding
{
    int meterType = 0;
    int nodeId = 0;
    int slot = -1;
};

/** One value of the left screen's node-fed meter of a type (a level in dB, or a correlation), and
    the node its meter slot is bound to. */
struct NodeReading
{
    int meterType = 0;
    float value = -1000.0f;
    int boundNodeId = 0;
    int boundSlot = -1;
};

struct Readings
{
    float peakLeftDb = -1000.0f, peakRightDb = -1000.0f;
    float momentaryLufs = -1000.0f, shortTermLufs = -1000.0f;
};
} // namespace qvprobe
