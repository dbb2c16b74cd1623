// A small host of our own for one node plug-in, run as a process of its own by the tests that
// meet a hub through the segment: it loads the built VST2 node, optionally gives it a saved state,
// and feeds it a 1 kHz sine in real time until it is told to stop (SIGTERM) or killed: at half
// scale on both channels unless told a peak level in dBFS, and with the right channel in opposite
// phase when asked. Its plug-in keeps its own message thread, so the node's link ticks as in a host.
//
//   qv_node_host <node VST2> [state file] [--level <dBFS>] [--invert-right]

#include "Vst2Loader.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/prctl.h>
#include <thread>
#include <vector>

namespace
{
std::atomic<bool> stopRequested { false };

void requestStop (int) { stopRequested = true; }
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    // a test that dies takes its nodes with it
    prctl (PR_SET_PDEATHSIG, SIGKILL);
    std::signal (SIGTERM, requestStop);

    const char* stateFile = nullptr;
    double amplitude = 0.5;
    double rightGain = 1.0;

    for (int i = 2; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--level") == 0 && i + 1 < argc)
        {
            char* end = nullptr;
            const auto db = std::strtod (argv[++i], &end);
            if (end == argv[i] || *end != 0 || ! std::isfinite (db) || db > 0.0)
                return 2;
            amplitude = std::pow (10.0, db / 20.0);
        }
        else if (std::strcmp (argv[i], "--invert-right") == 0)
            rightGain = -1.0;
        else if (stateFile == nullptr && std::strncmp (argv[i], "--", 2) != 0)
            stateFile = argv[i];
        else
            return 2;
    }

    std::string error;
    auto node = qvtest::Vst2Plugin::load (argv[1], error);
    if (node == nullptr || ! node->setSpeakerArrangement (2, 2))
        return 3;

    if (stateFile != nullptr)
    {
        std::ifstream file (stateFile, std::ios::binary);
        const std::vector<char> state ((std::istreambuf_iterator<char> (file)),
                                       std::istreambuf_iterator<char>());
        if (! state.empty())
            node->setChunk (state, false);
    }

    constexpr double sampleRate = 48000.0;
    constexpr int block = 480;
    node->prepare (sampleRate, block);

    std::vector<float> left (block), right (block), outLeft (block), outRight (block);
    long long sample = 0;
    auto due = std::chrono::steady_clock::now();

    while (! stopRequested)
    {
        for (int i = 0; i < block; ++i, ++sample)
        {
            const auto value = amplitude * std::sin (2.0 * M_PI * 1000.0 * (double) sample / sampleRate);
            left[(size_t) i] = (float) value;
            right[(size_t) i] = (float) (rightGain * value);
        }

        float* inputs[] = { left.data(), right.data() };
        float* outputs[] = { outLeft.data(), outRight.data() };
        node->processReplacing (inputs, 2, outputs, 2, block);

        // the audio clock of a real host: one block every 10 ms
        due += std::chrono::microseconds ((long long) (1.0e6 * block / sampleRate));
        std::this_thread::sleep_until (due);
    }

    node->release();
    return 0;
}
